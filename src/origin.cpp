// The closing of a reading's origin, and the paths of its files.
#include "origin.h"

void CloseOrigin(Origin &origin)
{
    if (origin.opened && origin.file != nullptr)
        fclose(origin.file);
    origin.file = nullptr;
    origin.opened = false;
}

const char *InputPath(Origin &origin, const std::string &name)
{
    origin.names.push_back(origin.folder.empty() ? name : origin.folder + "/" + name);
    return origin.names.back().c_str();
}
