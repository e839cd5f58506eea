// The closing of a reading's origin.
#include "origin.h"

void CloseOrigin(Origin &origin)
{
    if (origin.opened && origin.file != nullptr)
        fclose(origin.file);
    origin.file = nullptr;
    origin.opened = false;
}
