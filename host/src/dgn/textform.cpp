/* The text form of a design file: one line per item, named fields, records in hex where no
   readable form gives back the same bytes. */
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include "core/hostUtil.h"
#include "dgn/dgnInternal.h"
#include "host/testingDgn.h"

using namespace dgn;

namespace {

const char* kMagic = "dgn-text 1";

/* ---- writing ---- */

std::string num(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string hex(const UInt8* p, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i)
        s += digits[p[i] >> 4], s += digits[p[i] & 15];
    return s;
}

std::string quote(const std::wstring& text)
{
    std::string s = "\"";
    for (char c : hostUtil::toUtf8(text))
    {
        if (c == '"' || c == '\\')
            s += '\\', s += c;
        else if (c == '\n')
            s += "\\n";
        else if (c == '\t')
            s += "\\t";
        else
            s += c;
    }
    return s + "\"";
}

std::string hex32(UInt32 v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

int vertexTypeOffset(int type)
{
    switch (type)
    {
    case LINE_ELM: return 104;            /* two points, no count */
    case LINE_STRING_ELM: case SHAPE_ELM: case CURVE_ELM: case POINT_STRING_ELM: return 112;
    default: return 0;
    }
}

/* the element line; readable fields for the header, geometry when it gives the same bytes */
std::string renderElement(const UInt8* rec, bool readable);

/* ---- reading ---- */

struct Fields
{
    std::map<std::string, std::string> values;
    bool has(const std::string& k) const { return values.count(k) != 0; }
    const std::string& get(const std::string& k) const
    {
        static const std::string empty;
        auto it = values.find(k);
        return it == values.end() ? empty : it->second;
    }
};

/* word [key=value | "string" | bare]... ; a value may be quoted */
bool splitLine(const std::string& line, std::string& word, Fields& f, std::vector<std::string>& bare, std::string* error)
{
    size_t i = 0, n = line.size();
    auto skip = [&] { while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i; };
    auto readValue = [&](std::string& out) -> bool {
        if (i < n && line[i] == '"')
        {
            ++i;
            while (i < n && line[i] != '"')
            {
                char c = line[i++];
                if (c == '\\' && i < n)
                {
                    char e = line[i++];
                    out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
                else
                    out += c;
            }
            if (i >= n)
            {
                *error = "an unterminated string";
                return false;
            }
            ++i;
            return true;
        }
        while (i < n && line[i] != ' ' && line[i] != '\t')
            out += line[i++];
        return true;
    };
    skip();
    while (i < n && line[i] != ' ' && line[i] != '\t')
        word += line[i++];
    for (skip(); i < n; skip())
    {
        size_t start = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '"')
            ++i;
        if (i < n && line[i] == '=')
        {
            std::string key = line.substr(start, i - start), value;
            ++i;
            if (!readValue(value))
                return false;
            f.values[key] = value;
        }
        else
        {
            i = start;
            std::string value;
            if (!readValue(value))
                return false;
            bare.push_back(value);
        }
    }
    return true;
}

struct ParseError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

double toDouble(const std::string& s, const char* what)
{
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw ParseError(std::string("a bad number for ") + what + ": \"" + s + "\"");
    return v;
}

UInt64 toU64(const std::string& s, const char* what)
{
    if (s.empty())
        throw ParseError(std::string("a missing value for ") + what);
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno || *end || s[0] == '-')
        throw ParseError(std::string("a bad number for ") + what + ": \"" + s + "\"");
    return v;
}

Int64 toI64(const std::string& s, const char* what)
{
    if (s.empty())
        throw ParseError(std::string("a missing value for ") + what);
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (errno || *end)
        throw ParseError(std::string("a bad number for ") + what + ": \"" + s + "\"");
    return v;
}

std::vector<UInt8> fromHex(const std::string& s, const char* what)
{
    if (s.size() % 2)
        throw ParseError(std::string("an odd number of hex digits in ") + what);
    std::vector<UInt8> out(s.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
    {
        auto digit = [&](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            throw ParseError(std::string("a bad hex digit in ") + what);
        };
        out[i] = UInt8(digit(s[2 * i]) << 4 | digit(s[2 * i + 1]));
    }
    return out;
}

std::vector<double> numbers(const std::string& s, const char* what)
{
    std::vector<double> out;
    std::string item;
    std::stringstream ss(s);
    while (std::getline(ss, item, ','))
    {
        /* ";" separates points; it is just another separator here */
        size_t semi;
        while ((semi = item.find(';')) != std::string::npos)
        {
            out.push_back(toDouble(item.substr(0, semi), what));
            item = item.substr(semi + 1);
        }
        out.push_back(toDouble(item, what));
    }
    return out;
}

std::vector<UInt8> parseElement(const Fields& f)
{
    std::vector<UInt8> rec(104, 0);
    int type = int(toU64(f.get("type"), "type"));
    wr16(rec.data(), UInt16(type));
    wr16(rec.data() + 2, UInt16(toU64(f.has("flags") ? f.get("flags") : "0", "flags")));
    wr32(rec.data() + 12, UInt32(toU64(f.has("level") ? f.get("level") : "0", "level")));
    wr64(rec.data() + 16, toU64(f.has("id") ? f.get("id") : "0", "id"));
    wrDouble(rec.data() + 24, f.has("time") ? toDouble(f.get("time"), "time") : 0.0);
    size_t bodyStart = 32;
    if (f.has("range"))
    {
        bodyStart = 104;
        UInt8* p = rec.data();
        wr32(p + 32, UInt32(toU64(f.has("ggroup") ? f.get("ggroup") : "0", "ggroup")));
        wr32(p + 36, UInt32(toI64(f.has("priority") ? f.get("priority") : "0", "priority")));
        wr16(p + 40, UInt16(toU64(f.has("props") ? f.get("props") : "0", "props")));
        wr16(p + 42, UInt16(toU64(f.has("reserved") ? f.get("reserved") : "0", "reserved")));
        wr32(p + 44, UInt32(toI64(f.has("style") ? f.get("style") : "0", "style")));
        wr32(p + 48, UInt32(toI64(f.has("weight") ? f.get("weight") : "0", "weight")));   /* -1 ByLevel */
        wr32(p + 52, UInt32(toI64(f.has("color") ? f.get("color") : "0", "color")));
        std::vector<double> r = numbers(f.get("range"), "range");
        if (r.size() != 6)
            throw ParseError("a range needs six numbers");
        for (int i = 0; i < 6; ++i)
            wrDouble(p + 56 + 8 * i, r[i]);
    }
    rec.resize(bodyStart);
    if (f.has("points"))
    {
        int at = vertexTypeOffset(type);
        bool d3 = (rd16(rec.data() + 2) & ELMHDR_GRAPHIC) && (rd16(rec.data() + 40) & ELMPROP_3D);
        std::vector<double> v = numbers(f.get("points"), "points");
        size_t dim = d3 ? 3 : 2;
        if (!at || bodyStart != 104 || v.size() % dim || (type == LINE_ELM && v.size() != 2 * dim))
            throw ParseError("points that do not fit the element");
        if (at == 112)
        {
            rec.resize(112, 0);
            wr32(rec.data() + 104, UInt32(v.size() / dim));
        }
        for (double d : v)
        {
            UInt8 b[8];
            wrDouble(b, d);
            rec.insert(rec.end(), b, b + 8);
        }
    }
    std::vector<UInt8> body = fromHex(f.get("body"), "body");
    rec.insert(rec.end(), body.begin(), body.end());
    if (f.has("text"))
    {
        std::wstring t = hostUtil::fromUtf8(f.get("text"));
        for (wchar_t c : t)
            rec.push_back(UInt8(c)), rec.push_back(UInt8(c >> 8));
    }
    if (rec.size() % 2)
        throw ParseError("an element of an odd number of bytes");
    UInt32 attr = UInt32(rec.size() / 2);
    std::vector<UInt8> links = fromHex(f.get("links"), "links");
    rec.insert(rec.end(), links.begin(), links.end());
    if (rec.size() % 2 || rec.size() > MAX_ELEMENT_SIZE)
        throw ParseError("an element of a bad size");
    wr32(rec.data() + 4, UInt32(rec.size() / 2));
    wr32(rec.data() + 8, f.get("attr") == "0" ? 0 : attr);
    if (const char* why = checkRecord(rec.data(), rec.size()))
        throw ParseError(why);
    return rec;
}

std::string renderElement(const UInt8* rec, bool readable)
{
    std::string s = "element type=" + std::to_string(rd16(rec));
    UInt16 flags = rd16(rec + 2);
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    UInt32 bodyEnd = (attr && attr <= words ? attr : words) * 2;
    s += " flags=" + hex32(flags) + " level=" + std::to_string(rd32(rec + 12)) + " id=" + std::to_string(rd64(rec + 16)) +
         " time=" + num(rdDouble(rec + 24));
    if (attr == 0)
        s += " attr=0";
    UInt32 bodyStart = 32;
    if ((flags & ELMHDR_GRAPHIC) && bodyEnd >= 104)
    {
        bodyStart = 104;
        s += " ggroup=" + std::to_string(rd32(rec + 32));
        if (Int32(rd32(rec + 36)))
            s += " priority=" + std::to_string(Int32(rd32(rec + 36)));
        s += " props=" + hex32(rd16(rec + 40));
        if (rd16(rec + 42))
            s += " reserved=" + std::to_string(rd16(rec + 42));
        s += " style=" + std::to_string(Int32(rd32(rec + 44))) + " weight=" + std::to_string(Int32(rd32(rec + 48))) +
             " color=" + std::to_string(Int32(rd32(rec + 52)));
        s += " range=";
        for (int i = 0; i < 6; ++i)
            s += (i ? "," : "") + num(rdDouble(rec + 56 + 8 * i));
    }
    std::string tail;
    if (bodyEnd < words * 2)
        tail = " links=" + hex(rec + bodyEnd, words * 2 - bodyEnd);
    if (readable && bodyStart == 104)
    {
        int type = rd16(rec);
        bool d3 = rd16(rec + 40) & ELMPROP_3D;
        int at = vertexTypeOffset(type);
        std::string readableLine;
        if (at && bodyEnd > UInt32(at) && (bodyEnd - at) % (d3 ? 24 : 16) == 0)
        {
            std::string pts;
            for (UInt32 p = at, k = 0; p < bodyEnd; p += 8, ++k)
                pts += (k == 0 ? "" : k % (d3 ? 3 : 2) ? "," : ";") + num(rdDouble(rec + p));
            readableLine = s + " points=" + pts + tail;
        }
        else if (type == TEXT_ELM)
        {
            UInt32 fixed = mdlElement_fixedSize(TEXT_ELM, d3);
            UInt32 n = bodyEnd >= fixed ? rd16(rec + 110) : 0;
            std::wstring text;
            for (UInt32 i = 0; i < n && fixed + 2 * i + 2 <= bodyEnd; ++i)
                text += wchar_t(rd16(rec + fixed + 2 * i));
            if (n && fixed + 2 * n == bodyEnd)
                readableLine = s + " body=" + hex(rec + 104, fixed - 104) + " text=" + quote(text) + tail;
        }
        else if (type == ATTRIBUTE_ELM && bodyEnd > 248 && rd16(rec + 110) == 1)
        {
            /* a tag's text value after its fixed part, as a text's characters */
            UInt32 n = rd16(rec + 126);
            std::wstring text;
            for (UInt32 i = 0; i < n && 248 + 2 * i + 2 <= bodyEnd; ++i)
                text += wchar_t(rd16(rec + 248 + 2 * i));
            if (248 + 2 * n == bodyEnd)
                readableLine = s + " body=" + hex(rec + 104, 248 - 104) + " text=" + quote(text) + tail;
        }
        if (!readableLine.empty())
        {
            /* kept only when it reads back to the same bytes */
            std::string word, err;
            Fields f;
            std::vector<std::string> bare;
            try
            {
                if (splitLine(readableLine, word, f, bare, &err))
                {
                    std::vector<UInt8> back = parseElement(f);
                    if (back.size() == words * 2 && std::memcmp(back.data(), rec, back.size()) == 0)
                        return readableLine;
                }
            }
            catch (const std::exception&)
            {
            }
        }
    }
    if (bodyEnd > bodyStart)
        s += " body=" + hex(rec + bodyStart, bodyEnd - bodyStart);
    return s + tail;
}

const char* tableName(int t)
{
    switch (t)
    {
    case DGNTABLE_Font: return "font";
    case DGNTABLE_LineStyle: return "line-style";
    case DGNTABLE_TextStyle: return "text-style";
    case DGNTABLE_DimStyle: return "dim-style";
    default: return "tag-set";
    }
}

const char* propKey(int p)
{
    static const char* keys[] = {"", "title", "author", "subject", "keywords", "comments", "manager", "company"};
    return keys[p];
}

void writeModel(std::ostream& out, const DgnModel& m)
{
    out << "\nmodel id=" << m.id << " name=" << quote(m.name) << " description=" << quote(m.description)
        << " type=" << m.type << " cell=" << int(m.isCell) << " three-d=" << int(m.is3D) << "\n";
    out << "units master=" << quote(m.masterLabel) << " sub=" << quote(m.subLabel) << " uor-per-sub=" << num(m.uorPerSub)
        << " sub-per-master=" << num(m.subPerMaster) << " origin=" << num(m.globalOrigin.x) << "," << num(m.globalOrigin.y)
        << "," << num(m.globalOrigin.z) << " precision=" << m.linearPrecision << " annotation=" << int(m.annotationFlag)
        << " annotation-scale=" << num(m.annotationScale) << "\n";
    for (const RefAttachment& a : m.refs)
        out << "reference key=" << a.key << " method=" << a.method << " scale=" << num(a.scale) << " file=" << quote(a.fileName)
            << " logical=" << quote(a.logical) << " model=" << quote(a.modelName) << " description=" << quote(a.description)
            << "\n";
    for (const ElementRefBase& s : m.slots)
        out << renderElement(m.record(s), true) << "\n";
    for (auto& [id, list] : m.xattrs)
        for (const XAttr& x : list)
            out << "xattr element=" << id << " handler=" << x.major << "," << x.minor << " id=" << x.id
                << " data=" << hex(x.data.data(), x.data.size()) << "\n";
}

} // namespace

namespace hostTesting {

StatusInt writeDgnText(DgnFileP f, const std::string& textPath, std::string* error)
{
    if (!f)
        return MDLERR_BADARG;
    std::ostringstream out;
    out << "# design file in text form\n" << kMagic << "\n";
    out << "file next-id=" << f->nextId << " default-model=" << f->defaultModel << " three-d=" << int(f->threeDSeed)
        << " created=" << f->created << " last-saved=" << f->lastSaved << "\n";
    for (int p = DGNPROP_Title; p <= DGNPROP_Company; ++p)
        if (!f->props[p].empty())
            out << "property " << propKey(p) << " " << quote(f->props[p]) << "\n";
    for (int i = 0; i < 256; ++i)
        if (f->colors[i][0] != i || f->colors[i][1] != i || f->colors[i][2] != i)
            out << "color " << i << " " << int(f->colors[i][0]) << " " << int(f->colors[i][1]) << " "
                << int(f->colors[i][2]) << "\n";
    for (const ExtendedColor& e : f->extColors)   /* element colours 256, 257, ... in order */
    {
        out << "extended-color " << int(e.rgb[0]) << " " << int(e.rgb[1]) << " " << int(e.rgb[2]);
        if (!e.book.empty())
            out << " book=" << quote(e.book) << " name=" << quote(e.name);
        out << "\n";
    }
    for (auto& [t, entries] : f->tables)
        for (const TableEntry& e : entries)
        {
            out << "table " << tableName(t) << " id=" << e.id << " name=" << quote(e.name);
            if (!e.data.empty())
                out << " data=" << hex(e.data.data(), e.data.size());
            out << "\n";
        }
    for (const LevelEntry& e : f->levels)
        out << "level id=" << e.id << " code=" << e.code << " name=" << quote(e.name)
            << " description=" << quote(e.description) << " color=" << Int32(e.color) << " style=" << e.style
            << " weight=" << Int32(e.weight) << " displayed=" << int(e.displayed) << " used=" << int(e.used)
            << " view-off=" << int(e.viewOff) << "\n";
    for (auto& m : f->models)
        writeModel(out, *m);
    if (f->dictionary && (!f->dictionary->slots.empty() || !f->dictionary->xattrs.empty()))
        writeModel(out, *f->dictionary);
    std::ofstream file(textPath, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush())
    {
        if (error)
            *error = textPath + ": cannot be written";
        return MDLERR_ACCESSVIOLATION;
    }
    return SUCCESS;
}

StatusInt readDgnText(DgnFileP* out, const std::string& textPath, const std::wstring& dgnPath, std::string* error)
{
    if (!out)
        return MDLERR_BADARG;
    *out = nullptr;
    std::ifstream in(textPath, std::ios::binary);
    if (!in)
    {
        if (error)
            *error = textPath + ": cannot be read";
        return MDLERR_NOSUCHFILE;
    }
    DgnFile* f = newFile(dgnPath, true);
    f->dictionary.reset();
    for (int i = 0; i < 256; ++i)
        f->colors[i][0] = f->colors[i][1] = f->colors[i][2] = UInt8(i);
    DgnModel* model = nullptr;
    std::string line;
    int lineNo = 0;
    bool sawMagic = false;
    try
    {
        while (std::getline(in, line))
        {
            ++lineNo;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#')
                continue;
            if (!sawMagic)
            {
                if (line.compare(first, std::string::npos, kMagic) != 0)
                    throw ParseError("not a design file in text form (the first line must be \"" + std::string(kMagic) + "\")");
                sawMagic = true;
                continue;
            }
            std::string word, err;
            Fields fl;
            std::vector<std::string> bare;
            if (!splitLine(line, word, fl, bare, &err))
                throw ParseError(err);
            auto str = [&](const char* k) { return hostUtil::fromUtf8(fl.get(k)); };
            if (word == "file")
            {
                f->nextId = toU64(fl.get("next-id"), "next-id");
                f->defaultModel = ModelId(toI64(fl.get("default-model"), "default-model"));
                f->threeDSeed = toU64(fl.get("three-d"), "three-d") != 0;
                f->created = toU64(fl.get("created"), "created");
                f->lastSaved = toU64(fl.get("last-saved"), "last-saved");
            }
            else if (word == "property")
            {
                int p = DGNPROP_Title;
                while (p <= DGNPROP_Company && (bare.empty() || bare[0] != propKey(p)))
                    ++p;
                if (p > DGNPROP_Company || bare.size() != 2)
                    throw ParseError("an unknown property");
                f->props[p] = hostUtil::fromUtf8(bare[1]);
            }
            else if (word == "color")
            {
                if (bare.size() != 4)
                    throw ParseError("a colour needs an index and three values");
                UInt64 i = toU64(bare[0], "colour");
                if (i > 255)
                    throw ParseError("a colour index above 255");
                for (int k = 0; k < 3; ++k)
                    f->colors[i][k] = UInt8(toU64(bare[k + 1], "colour"));
            }
            else if (word == "extended-color")
            {
                if (bare.size() != 3)
                    throw ParseError("an extended colour needs three values");
                ExtendedColor e;
                for (int k = 0; k < 3; ++k)
                    e.rgb[k] = UInt8(toU64(bare[k], "colour"));
                e.book = str("book");
                e.name = str("name");
                f->extColors.push_back(std::move(e));
            }
            else if (word == "table")
            {
                int t = DGNTABLE_Font;
                while (t <= DGNTABLE_TagSet && (bare.empty() || bare[0] != tableName(t)))
                    ++t;
                if (t > DGNTABLE_TagSet)
                    throw ParseError("an unknown table");
                TableEntry e{UInt32(toU64(fl.get("id"), "id")), str("name"), fromHex(fl.get("data"), "data")};
                f->tables[t].push_back(std::move(e));
            }
            else if (word == "level")
            {
                LevelEntry e;
                e.id = UInt32(toU64(fl.get("id"), "id"));
                e.code = UInt32(toU64(fl.get("code"), "code"));
                e.name = str("name");
                e.description = str("description");
                e.color = UInt32(toI64(fl.get("color"), "color"));
                e.style = Int32(toI64(fl.get("style"), "style"));
                e.weight = UInt32(toI64(fl.get("weight"), "weight"));
                e.displayed = toU64(fl.get("displayed"), "displayed") != 0;
                e.used = fl.has("used") && toU64(fl.get("used"), "used") != 0;
                e.viewOff = fl.has("view-off") ? UInt8(toU64(fl.get("view-off"), "view-off")) : 0;
                if (!levelIsSound(e))
                    throw ParseError("a level id or code of 4294967280 or above");
                if (findLevel(f, e.id))
                    throw ParseError("a second level with the id " + std::to_string(e.id));
                f->levels.push_back(e);
            }
            else if (word == "model")
            {
                ModelId id = ModelId(toI64(fl.get("id"), "id"));
                if (findModel(f, id))
                    throw ParseError("a second model with the id " + std::to_string(id));
                model = addModel(f, id, str("name"), toU64(fl.get("three-d"), "three-d") != 0);
                model->description = str("description");
                model->type = int(toI64(fl.has("type") ? fl.get("type") : "0", "type"));
                model->isCell = fl.has("cell") && toU64(fl.get("cell"), "cell") != 0;
            }
            else if (!model)
                throw ParseError("\"" + word + "\" before the first model");
            else if (word == "units")
            {
                model->masterLabel = str("master");
                model->subLabel = str("sub");
                model->uorPerSub = toDouble(fl.get("uor-per-sub"), "uor-per-sub");
                model->subPerMaster = toDouble(fl.get("sub-per-master"), "sub-per-master");
                std::vector<double> o = numbers(fl.get("origin"), "origin");
                if (o.size() != 3)
                    throw ParseError("an origin needs three numbers");
                model->globalOrigin = {o[0], o[1], o[2]};
                model->linearPrecision = int(toI64(fl.get("precision"), "precision"));
                model->annotationFlag = toU64(fl.get("annotation"), "annotation") != 0;
                model->annotationScale = toDouble(fl.get("annotation-scale"), "annotation-scale");
            }
            else if (word == "reference")
            {
                RefAttachment a;
                a.key = Int32(toI64(fl.get("key"), "key"));
                a.method = Int32(toI64(fl.has("method") ? fl.get("method") : "0", "method"));
                a.scale = fl.has("scale") ? toDouble(fl.get("scale"), "scale") : 1.0;
                a.fileName = str("file"), a.logical = str("logical"), a.modelName = str("model");
                a.description = str("description");
                model->refs.push_back(a);
            }
            else if (word == "element")
            {
                std::vector<UInt8> rec = parseElement(fl);
                model->arena.insert(model->arena.end(), rec.begin(), rec.end());
            }
            else if (word == "xattr")
            {
                std::vector<double> h = numbers(fl.get("handler"), "handler");
                if (h.size() != 2)
                    throw ParseError("a handler needs a major and a minor id");
                XAttr x{UInt16(h[0]), UInt16(h[1]), UInt32(toU64(fl.get("id"), "id")), fromHex(fl.get("data"), "data")};
                model->xattrs[toU64(fl.get("element"), "element")].push_back(std::move(x));
            }
            else
                throw ParseError("an unknown line \"" + word + "\"");
        }
        if (!sawMagic)
            throw ParseError("not a design file in text form (empty)");
        if (f->models.empty())
            throw ParseError("no model");
    }
    catch (const std::exception& e)
    {
        if (error)
            *error = textPath + ":" + std::to_string(lineNo) + ": " + e.what();
        mdlDgnFileObj_free(&f);
        return MDLERR_BADFILE;
    }
    if (!f->dictionary)
        addModel(f, DICTIONARY_MODELID, L"Dictionary", f->threeDSeed);
    for (DgnModel* m : [&] {
             std::vector<DgnModel*> all;
             for (auto& mm : f->models) all.push_back(mm.get());
             all.push_back(f->dictionary.get());
             return all;
         }())
    {
        std::string why;
        if (!buildSlots(m, &why))
        {
            if (error)
                *error = textPath + ": model " + std::to_string(m->id) + ", element " + why;
            mdlDgnFileObj_free(&f);
            return MDLERR_BADFILE;
        }
    }
    if (!findModel(f, f->defaultModel))
        f->defaultModel = f->models.front()->id;
    *out = f;
    return SUCCESS;
}

StatusInt convertDesignFile(const std::string& inPath, const std::string& outPath, std::string* error)
{
    std::ifstream probe(inPath, std::ios::binary);
    if (!probe)
    {
        if (error)
            *error = inPath + ": cannot be read";
        return MDLERR_NOSUCHFILE;
    }
    unsigned char sig[8] = {};
    probe.read(reinterpret_cast<char*>(sig), 8);
    probe.close();
    static const unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    DgnFile* f = nullptr;
    StatusInt st;
    if (std::memcmp(sig, compound, 8) == 0)
    {
        st = mdlDgnFileObj_open(&f, hostUtil::fromUtf8(inPath).c_str(), true);
        if (st != SUCCESS)
        {
            if (error)
                *error = dgnLastError();
            return st;
        }
        st = writeDgnText(f, outPath, error);
    }
    else
    {
        st = readDgnText(&f, inPath, hostUtil::fromUtf8(outPath), error);
        if (st != SUCCESS)
            return st;
        f->keepTimes = true;
        st = mdlDgnFileObj_saveAs(f, hostUtil::fromUtf8(outPath).c_str(), 0);
        if (st != SUCCESS && error)
            *error = dgnLastError();
    }
    mdlDgnFileObj_free(&f);
    return st;
}

} // namespace hostTesting
