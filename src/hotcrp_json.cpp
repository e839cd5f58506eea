// The reading of data.json, a HotCRP download's papers: the file parsed by simdjson's
// on-demand API, each value taken with the line on which it stands.
#include "hotcrp_json.h"

#include "datafile.h"
#include "readat.h"

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace {

using simdjson::error_code;
namespace ondemand = simdjson::ondemand;

constexpr std::string_view kPid = "pid";
constexpr std::string_view kStatus = "status";
constexpr std::string_view kDecision = "decision";
constexpr std::string_view kAuthors = "authors";
constexpr std::string_view kTopics = "topics";
constexpr std::string_view kEmail = "email";
// HotCRP names the parts of a name so; newer downloads may name them as its forms do.
constexpr std::string_view kGivenNames[] = {"first", "given_name"};
constexpr std::string_view kFamilyNames[] = {"last", "family_name"};
constexpr std::string_view kNoName = "(no name)";

const char *const kNotJson = "not JSON";
const char *const kNotArray = "not an array of papers";
const char *const kNotObject = "not an array of papers: this item is no object";
const char *const kNoPid = "a paper without a pid, a whole number";

// The bytes of the file with simdjson's padding, and the line of each position asked for, the
// positions asked for in the order of the file.
struct Text {
    simdjson::padded_string bytes;
    size_t at = 0;
    uint64_t line = 1;
};

uint64_t LineAt(Text &t, const char *p)
{
    size_t to = std::min(static_cast<size_t>(p - t.bytes.data()), t.bytes.size());
    if (to < t.at) {
        t.at = 0;
        t.line = 1;
    }
    t.line += static_cast<uint64_t>(std::count(t.bytes.data() + t.at, t.bytes.data() + to, '\n'));
    t.at = to;
    return t.line;
}

// The line and the column, in bytes, of p.
Error ErrorAt(const char *name, Text &t, const char *p, const std::string &reason)
{
    uint64_t line = LineAt(t, p);
    size_t to = static_cast<size_t>(p - t.bytes.data());
    std::string_view before(t.bytes.data(), std::min(to, t.bytes.size()));
    size_t lineStart = before.rfind('\n');
    size_t column = to - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return Error{name, static_cast<int64_t>(line), 0,
                 "column " + std::to_string(column) + ": " + reason};
}

// The first byte that is not UTF-8 of a text that is not, else the end of the file: where a
// fault stands that the parser finds before it reads any value.
const char *FirstFault(Text &t, error_code err)
{
    const char *begin = t.bytes.data();
    const char *end = begin + t.bytes.size();
    if (err != simdjson::UTF8_ERROR)
        return end;
    const unsigned char *u = reinterpret_cast<const unsigned char *>(begin);
    size_t i = 0;
    for (size_t n = t.bytes.size(); i < n;) {
        unsigned char c = u[i];
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + length > n)
            break;
        size_t k = 1;
        while (k < length && (u[i + k] & 0xC0) == 0x80)
            k++;
        if (k < length)
            break;
        i += length;
    }
    return begin + i;
}

// Where the on-demand parser stopped, where it tells.
const char *Stop(Text &t, ondemand::document &doc, error_code err)
{
    const char *p = nullptr;
    if (doc.current_location().get(p) == simdjson::SUCCESS && p != nullptr)
        return p;
    return FirstFault(t, err);
}

Error JsonError(const char *name, Text &t, const char *at, error_code err)
{
    return ErrorAt(name, t, at, std::string(kNotJson) + " (" + simdjson::error_message(err) + ")");
}

// Takes every value of the document, as the on-demand parser checks only those taken.
error_code Walk(ondemand::value value)
{
    ondemand::json_type type;
    if (auto err = value.type().get(type); err)
        return err;
    if (type == ondemand::json_type::array) {
        ondemand::array array;
        if (auto err = value.get_array().get(array); err)
            return err;
        for (auto item : array) {
            ondemand::value v;
            if (auto err = item.get(v); err)
                return err;
            if (auto err = Walk(v); err)
                return err;
        }
        return simdjson::SUCCESS;
    }
    if (type == ondemand::json_type::object) {
        ondemand::object object;
        if (auto err = value.get_object().get(object); err)
            return err;
        for (auto field : object) {
            std::string_view key;
            ondemand::value v;
            if (auto err = field.unescaped_key().get(key); err)
                return err;
            if (auto err = field.value().get(v); err)
                return err;
            if (auto err = Walk(v); err)
                return err;
        }
        return simdjson::SUCCESS;
    }
    if (type == ondemand::json_type::number) {
        ondemand::number number;
        return value.get_number().get(number);
    }
    if (type == ondemand::json_type::string) {
        std::string_view text;
        return value.get_string().get(text);
    }
    if (type == ondemand::json_type::boolean) {
        bool b = false;
        return value.get_bool().get(b);
    }
    bool null = false;
    error_code err = value.is_null().get(null);
    return err ? err : null ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
}

// Where the fault stands that the whole document's parse found: the on-demand parser, taking
// each value, stops there; where it does not tell, the first fault found by a scan.
const char *Locate(Text &t, error_code found)
{
    ondemand::parser parser;
    ondemand::document doc;
    error_code err = parser.iterate(t.bytes).get(doc);
    if (err)
        return FirstFault(t, err);
    ondemand::value root;
    if ((err = doc.get_value().get(root)) || (err = Walk(root)))
        return Stop(t, doc, err);
    // Only the end can be at fault: more after the one value.
    const char *after = nullptr;
    if (doc.current_location().get(after) == simdjson::SUCCESS && after != nullptr)
        return after;
    return FirstFault(t, found);
}

// The whole file checked to be JSON, which the on-demand parser does not do for the values it
// passes over.
Error CheckJson(const char *name, Text &t)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    error_code err = parser.parse(t.bytes).get(root);
    return err ? JsonError(name, t, Locate(t, err), err) : Error{};
}

template <size_t N> bool IsOneOf(std::string_view key, const std::string_view (&words)[N])
{
    return std::find(std::begin(words), std::end(words), key) != std::end(words);
}

// A string value, or an empty one for a value of another kind.
std::string StringOf(ondemand::value value)
{
    std::string_view text;
    return value.get_string().get(text) == simdjson::SUCCESS ? std::string(text) : std::string();
}

// Where a value stands: the first byte of its token.
const char *Start(ondemand::value &value)
{
    const char *p = nullptr;
    if (value.current_location().get(p) == simdjson::SUCCESS)
        return p;
    return value.raw_json_token().data();
}

error_code ReadAuthor(Text &t, ondemand::value value, HotcrpAuthor &author)
{
    ondemand::object object;
    const char *start = Start(value);
    if (value.get_object().get(object) != simdjson::SUCCESS)
        return simdjson::SUCCESS; // not an author: passed over
    author.line = start != nullptr ? LineAt(t, start) : t.line;
    std::string given;
    std::string family;
    for (auto field : object) {
        std::string_view key;
        ondemand::value v;
        if (auto err = field.unescaped_key().get(key); err)
            return err;
        if (auto err = field.value().get(v); err)
            return err;
        if (key == kEmail)
            author.email = StringOf(v);
        else if (IsOneOf(key, kGivenNames) && given.empty())
            given = StringOf(v);
        else if (IsOneOf(key, kFamilyNames) && family.empty())
            family = StringOf(v);
    }
    auto trim = [](std::string &s) {
        s.erase(0, s.find_first_not_of(" \t\r\n"));
        s.erase(s.find_last_not_of(" \t\r\n") + 1);
    };
    trim(given);
    trim(family);
    author.name = given + (!given.empty() && !family.empty() ? " " : "") + family;
    if (author.name.empty())
        author.name = kNoName;
    return simdjson::SUCCESS;
}

error_code ReadAuthors(Text &t, ondemand::value value, HotcrpPaper &paper)
{
    ondemand::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        return simdjson::SUCCESS;
    for (auto item : array) {
        ondemand::value v;
        if (auto err = item.get(v); err)
            return err;
        HotcrpAuthor author;
        if (auto err = ReadAuthor(t, v, author); err)
            return err;
        if (author.line != 0)
            paper.authors.push_back(std::move(author));
    }
    return simdjson::SUCCESS;
}

error_code ReadTopics(Text &t, ondemand::value value, HotcrpPaper &paper)
{
    ondemand::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        return simdjson::SUCCESS;
    for (auto item : array) {
        ondemand::value v;
        if (auto err = item.get(v); err)
            return err;
        const char *start = Start(v);
        std::string topic = StringOf(v);
        if (paper.topicLine == 0 && !topic.empty() && start != nullptr) {
            paper.topic = std::move(topic);
            paper.topicLine = LineAt(t, start);
        }
    }
    return simdjson::SUCCESS;
}

// A paper's values; pid is set where it has one. The status, where there is one, outweighs the
// decision.
error_code ReadFields(Text &t, ondemand::object &object, HotcrpPaper &paper, bool &pid)
{
    std::string decision;
    bool status = false;
    for (auto field : object) {
        std::string_view key;
        ondemand::value v;
        if (auto err = field.unescaped_key().get(key); err)
            return err;
        if (auto err = field.value().get(v); err)
            return err;
        if (key == kPid && !pid) {
            const char *start = Start(v);
            uint64_t number = 0;
            if (v.get_uint64().get(number) == simdjson::SUCCESS && start != nullptr) {
                pid = true;
                paper.pid = std::to_string(number);
                paper.line = LineAt(t, start);
            }
        } else if (key == kStatus && !status) {
            paper.status = StringOf(v);
            status = true;
        } else if (key == kDecision) {
            decision = StringOf(v);
        } else if (key == kAuthors) {
            if (auto err = ReadAuthors(t, v, paper); err)
                return err;
        } else if (key == kTopics) {
            if (auto err = ReadTopics(t, v, paper); err)
                return err;
        }
    }
    if (!status)
        paper.status = decision;
    return simdjson::SUCCESS;
}

// The file is JSON: what fails here is the shape of its values.
Error ReadPapers(const char *name, Text &t, std::vector<HotcrpPaper> &papers)
{
    ondemand::parser parser;
    ondemand::document doc;
    error_code err = parser.iterate(t.bytes).get(doc);
    if (err)
        return JsonError(name, t, FirstFault(t, err), err);
    ondemand::array array;
    if ((err = doc.get_array().get(array)))
        return err == simdjson::INCORRECT_TYPE ? ErrorAt(name, t, Stop(t, doc, err), kNotArray)
                                               : JsonError(name, t, Stop(t, doc, err), err);
    for (auto item : array) {
        ondemand::value value;
        if ((err = item.get(value)))
            return JsonError(name, t, Stop(t, doc, err), err);
        const char *start = Start(value);
        ondemand::object object;
        if ((err = value.get_object().get(object)))
            return err == simdjson::INCORRECT_TYPE ? ErrorAt(name, t, start, kNotObject)
                                                   : JsonError(name, t, Stop(t, doc, err), err);
        HotcrpPaper paper;
        bool pid = false;
        if ((err = ReadFields(t, object, paper, pid)))
            return JsonError(name, t, Stop(t, doc, err), err);
        if (!pid)
            return ErrorAt(name, t, start, kNoPid);
        papers.push_back(std::move(paper));
    }
    return Error{};
}

} // namespace

Error ReadHotcrpPapers(const char *name, std::vector<HotcrpPaper> &papers)
{
    // data.json is read once: nothing of it is kept for the checks.
    Origin unkept;
    return ReadNamed(name, false, unkept, [&](FILE *file, int) {
        Error e = StartError(file);
        if (Failed(e))
            return e;
        Text t{simdjson::padded_string(static_cast<size_t>(FileSize(file)))};
        size_t n = 0;
        int err = t.bytes.size() == 0 ? 0 : ReadAt(file, 0, t.bytes.data(), t.bytes.size(), n);
        if (err != 0)
            return ErrnoError(nullptr, err);
        if (n != t.bytes.size())
            return ErrnoError(nullptr, EIO);
        e = CheckJson(name, t);
        return Failed(e) ? e : ReadPapers(name, t, papers);
    });
}
