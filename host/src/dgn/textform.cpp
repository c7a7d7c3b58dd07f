/* The text form of a design file: one line per item, named fields, records in hex where no
   readable form gives back the same bytes. */
#include <algorithm>
#include <map>
#include <set>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include "core/hostUtil.h"
#include "dgn/cellElement.h"
#include "dgn/dgnInternal.h"
#include "dgn/elementTemplates.h"
#include "host/testingDgn.h"

using namespace dgn;

namespace {

// Converts design files to a text form and back. Writing goes from file data through tables and
// levels to models, and renderElement prints a record with readable fields only after parseElement
// has rebuilt the same bytes from them; otherwise the body is hex. Reading takes the lines in
// order, with the latest model line as the target, counts a cell's components while its block is
// open, and builds the slots at the end. convertDesignFile picks the direction from the input's
// first bytes. Element template lines share the same field parser and have their own entry points.
const char* kTextFormMagic = "dgn-text 1";

/* ---- writing ---- */

std::string num(double v)
{
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale: 0.1 is written as 0.1. The byte comparison in readsBack depends on
    // that.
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
    // Works on UTF-8 bytes. A line break inside a text must be escaped because the form holds one
    // item a line; splitLine undoes these same escapes.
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
    // The offset where the vertices begin. At 112 the point count sits before them at 104; a line
    // has no count and starts right at 104. 0 means the kind has no vertex list.
    switch (type)
    {
    case LINE_ELM: return 104;            /* two points, no count */
    case LINE_STRING_ELM: case SHAPE_ELM: case CURVE_ELM: case POINT_STRING_ELM: return 112;
    default: return 0;
    }
}

/* the kinds written with their own fields instead of a hex body */
bool hasFields(int type)
{
    // Writer and reader share the test: an element of these kinds without body= goes to
    // readFields, so a hex version has to carry body= even when it is empty.
    return type == TEXT_ELM || type == ARC_ELM || type == ELLIPSE_ELM || type == CELL_HEADER_ELM || type == DIMENSION_ELM;
}

// The position in the list is the stored kind number, None being 0 and Note 23, so the order must
// not change. readFields searches the same list and also takes a plain number.
const char* const kDimKinds[] = {"None", "SizeArrow", "SizeStroke", "LocateSingle", "LocateStacked", "AngleSize",
                                 "ArcSize", "AngleLocation", "ArcLocation", "AngleLines", "AngleAxis", "Radius",
                                 "Diameter", "DiameterParallel", "DiameterPerpendicular", "CustomLinear", "Ordinate",
                                 "RadiusExtended", "DiameterExtended", "Center", "AngleAxisX", "AngleAxisY",
                                 "LabelLine", "Note"};

// Compares bits and not values: 0.0 and -0.0 count as different here, and a NaN equals itself,
// which == would judge the other way round.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/* record units to text, surrogate pairs joined */
std::wstring fromUnits(const UInt8* p, UInt32 n)
{
    std::wstring out;
    for (UInt32 i = 0; i < n; ++i)
    {
        UInt32 c = rd16(p + 2 * i);
        // A high unit followed by a low one becomes one character and uses up two units: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is passed on unchanged,
        // and the test on i + 1 keeps the look ahead inside the text.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && rd16(p + 2 * i + 2) >= 0xDC00 && rd16(p + 2 * i + 2) < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (rd16(p + 2 * ++i) - 0xDC00);
        out += wchar_t(c);
    }
    return out;
}

std::vector<UInt16> toUnits(const std::wstring& text)
{
    std::vector<UInt16> out;
    for (wchar_t w : text)
    {
        UInt32 c = UInt32(w);
        // Splits what fromUnits joined: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D
        // and whose lower ten give DE00. Where wchar_t has 16 bits the branch is not taken and
        // units go straight through.
        if (c > 0xFFFF)
            out.push_back(UInt16(0xD800 + ((c - 0x10000) >> 10))), out.push_back(UInt16(0xDC00 + (c & 0x3FF)));
        else
            out.push_back(UInt16(c));
    }
    return out;
}

std::string point(const UInt8* p, bool d3)
{
    return num(rdDouble(p)) + "," + num(rdDouble(p + 8)) + (d3 ? "," + num(rdDouble(p + 16)) : "");
}

std::string points(const UInt8* p, UInt32 n, bool d3)
{
    std::string s;
    for (UInt32 i = 0; i < n; ++i)
    {
        if (i)
            s += ';';
        // A point takes 24 bytes in 3-D and 16 in 2-D. Semicolons between points are for the human
        // eye; numbers() treats them like commas.
        s += point(p + i * (d3 ? 24 : 16), d3);
    }
    return s;
}

/* degrees when they give back the very same radians, else radians marked "rad" */
std::string angle(double radians)
{
    double degrees = radians / std::numbers::pi * 180, rounded = 0;
    char buf[64];
    // Twelve digits are tried first, so an angle stored from 30 degrees can print as 30 and not
    // with a long tail of decimals. If neither form gives back the same bits, the radians are
    // written out.
    auto r = std::to_chars(buf, buf + sizeof buf, degrees, std::chars_format::general, 12);
    std::from_chars(buf, r.ptr, rounded);
    for (double d : {rounded, degrees})
        if (sameBits(d / 180 * std::numbers::pi, radians))
            return num(d);
    return num(radians) + "rad";
}

/* a 2-D rotation is an angle, a 3-D one a quaternion w,x,y,z */
std::string rotation(const UInt8* p, bool d3)
{
    if (!d3)
        return angle(rdDouble(p));
    return num(rdDouble(p)) + "," + num(rdDouble(p + 8)) + "," + num(rdDouble(p + 16)) + "," + num(rdDouble(p + 24));
}

/* a cell's transform as scale and rotation, then as its matrix */
std::vector<std::string> cellPlacements(const UInt8* rec, bool d3)
{
    RotMatrix r;
    DPoint3d len;
    /* a record in the model's arena is only two-byte aligned: the transform reads a copy */
    auto el = std::make_unique<MSElement>();
    std::memcpy(el.get(), rec, std::min<size_t>(recordBytes(rec), sizeof(MSElement)));
    cellTransform(&r, &len, el.get());
    std::string scale = num(len.x);
    // One number is enough when all columns have the same length, bit for bit; putTransform
    // spreads it over the columns again.
    if (!sameBits(len.x, len.y) || (d3 && !sameBits(len.x, len.z)))
        scale += "," + num(len.y) + (d3 ? "," + num(len.z) : "");
    UInt8 q[32];
    writeRotation(q, &r, d3);
    int n = d3 ? 3 : 2;
    // The matrix offsets, 168 in 3-D and 160 in 2-D, have to agree with putTransform.
    const UInt8* at = rec + (d3 ? 168 : 160);
    std::string matrix;
    for (int i = 0; i < n * n; ++i)
        matrix += (i == 0 ? "" : i % n ? "," : ";") + num(rdDouble(at + 8 * i));
    // Scale and rotation come first as the form that is easier to edit. Their product may differ
    // from the stored matrix in the last bits or leave out a skew; then the second entry, the
    // matrix itself, is tried.
    return {" scale=" + scale + " rotation=" + rotation(q, d3), " transform=" + matrix};
}

/* the body in readable fields, best first; none when the kind has none or the record is too
   short for them */
std::vector<std::string> readableBodies(const UInt8* rec, UInt32 bodyEnd, bool d3)
{
    int type = rd16(rec);
    UInt32 fixed = mdlElement_fixedSize(type, d3);
    if (int at = vertexTypeOffset(type))
    {
        UInt32 ps = d3 ? 24 : 16;
        // The body must hold a whole number of points and at least one. The stored count is not
        // looked at here: the reader derives it from the points, and a record with another count
        // fails the comparison in readsBack.
        if (bodyEnd <= UInt32(at) || (bodyEnd - at) % ps)
            return {};
        return {" points=" + points(rec + at, (bodyEnd - at) / ps, d3)};
    }
    switch (type)
    {
    case ARC_ELM:
        if (bodyEnd < fixed)
            return {};
        return {" centre=" + point(rec + (d3 ? 168 : 144), d3) + " axes=" + num(rdDouble(rec + 120)) + "," +
                num(rdDouble(rec + 128)) + " rotation=" + rotation(rec + 136, d3) + " start=" + angle(rdDouble(rec + 104)) +
                " sweep=" + angle(rdDouble(rec + 112))};
    case ELLIPSE_ELM:
        if (bodyEnd < fixed)
            return {};
        return {" centre=" + point(rec + (d3 ? 152 : 128), d3) + " axes=" + num(rdDouble(rec + 104)) + "," +
                num(rdDouble(rec + 112)) + " rotation=" + rotation(rec + 120, d3)};
    case TEXT_ELM:
    {
        // The length is trusted only when the fixed part is there in full, and the characters must
        // end inside the body.
        UInt32 n = bodyEnd >= fixed ? rd16(rec + 110) : 0, end = fixed + 2 * n;
        if (bodyEnd < fixed || end > bodyEnd)
            return {};
        std::string text = " text=" + quote(fromUnits(rec + fixed, n)), fields;
        if (end < bodyEnd)
        {
            // Bytes after the characters are taken as enter-data fields: a count, then three bytes
            // for each. Two fields need 1 + 6 = 7 bytes, and an eighth pads them to a word.
            UInt32 count = rec[end];
            if (end + 1 + 3 * count > bodyEnd)
                return {};
            fields = " fields=";
            for (UInt32 i = 0; i < count; ++i)
            {
                const UInt8* f = rec + end + 1 + 3 * i;
                fields += (i ? ";" : "") + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]);
            }
        }
        // Two versions, tried in order. The second keeps the fixed part in hex but leaves the text
        // readable, for records with bytes there that the named fields do not express. It lists no
        // enter-data fields, so it cannot match a record that has them.
        return {" origin=" + point(rec + (d3 ? 176 : 152), d3) + " font=" + std::to_string(rd32(rec + 104)) +
                    " width=" + num(rdDouble(rec + 112)) + " height=" + num(rdDouble(rec + 120)) +
                    " rotation=" + rotation(rec + 144, d3) + " just=" + std::to_string(rd16(rec + 108)) + fields + text,
                " body=" + hex(rec + 104, fixed - 104) + text};
    }
    case CELL_HEADER_ELM:
    {
        if (bodyEnd < fixed)
            return {};
        std::wstring name;
        // The name ends at the first zero unit or after 15 units.
        for (int i = 0; i < 15 && rd16(rec + 112 + 2 * i); ++i)
            name += wchar_t(rd16(rec + 112 + 2 * i));
        std::string s = " name=" + quote(name) + " origin=" + point(rec + 144, d3);
        // A zero is left out here because the reader's optional() returns 0 for a missing key.
        if (rd16(rec + 108))
            s += " point=" + std::to_string(rd16(rec + 108));
        if (rd16(rec + 110))
            s += " annotation=" + std::to_string(rd16(rec + 110));
        std::vector<std::string> out;
        // One full body for each way to write the placement, in the same order of preference.
        for (const std::string& placement : cellPlacements(rec, d3))
            out.push_back(s + placement);
        return out;
    }
    case DIMENSION_ELM:
    {
        UInt32 n = bodyEnd >= 112 ? rd16(rec + 110) : 0;
        // The points must fit, but more bytes may follow them. Those are not printed, so such a
        // record does not read back and ends up in hex.
        if (bodyEnd < 112 || 112 + n * (d3 ? 24 : 16) > bodyEnd)
            return {};
        UInt16 kind = rd16(rec + 108);
        // The style number is stored as two halves, low one first: 2 at 104 and 1 at 106 make
        // 0x10002, printed as 65538.
        UInt32 style = rd16(rec + 104) | UInt32(rd16(rec + 106)) << 16;
        std::string name = kind < std::size(kDimKinds) ? kDimKinds[kind] : std::to_string(kind);
        return {" kind=" + name + (style ? " dim-style=" + std::to_string(style) : "") + " points=" +
                points(rec + 112, n, d3)};
    }
    case ATTRIBUTE_ELM:
        /* a tag's text value after its fixed part, as a text's characters */
        if (bodyEnd > 248 && rd16(rec + 110) == 1 && 248 + 2 * UInt32(rd16(rec + 126)) == bodyEnd)
            return {" body=" + hex(rec + 104, 248 - 104) + " text=" + quote(fromUnits(rec + 248, rd16(rec + 126)))};
        return {};
    default:
        return {};
    }
}

/* ---- reading ---- */

struct Fields
{
    std::map<std::string, std::string> values;
    /* the keys the reader looked for: a key it never looked for is a field it does not know */
    mutable std::set<std::string> asked;
    bool has(const std::string& k) const
    {
        // Asking counts as knowing the key, even when it is absent. Code that takes a field must
        // therefore go through has or get; a direct look into values would make unread() report a
        // valid field.
        asked.insert(k);
        return values.count(k) != 0;
    }
    const std::string& get(const std::string& k) const
    {
        // Static, so that the reference returned for a missing key stays valid after the call.
        static const std::string empty;
        asked.insert(k);
        auto it = values.find(k);
        return it == values.end() ? empty : it->second;
    }
    /* a field given but never read, else empty */
    std::string unread() const
    {
        // Reports one key at a time, the first in alphabetical order, as the map is sorted.
        for (const auto& [key, value] : values)
            if (!asked.count(key))
                return key;
        return {};
    }
};

/* word [key=value | "string" | bare]... ; a value may be quoted */
bool splitLine(const std::string& line, std::string& word, Fields& f, std::vector<std::string>& bare, std::string* error)
{
    size_t i = 0, n = line.size();
    // The lambdas share the cursor i, and each leaves it just behind what it has read.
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
                    // \n and \t become line break and tab; after a backslash any other character
                    // stands for itself, which covers the quote and the backslash written by
                    // quote().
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
        // An unquoted value ends at the next blank, so key= followed by a blank yields an empty
        // value and not an error.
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
        // Looks ahead for an equals sign. A blank or a quote met first means a bare value, and the
        // cursor then returns to `start` so that readValue sees the opening quote.
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '"')
            ++i;
        if (i < n && line[i] == '=')
        {
            std::string key = line.substr(start, i - start), value;
            ++i;
            if (!readValue(value))
                return false;
            // A key given twice keeps its last value.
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
    // The number must fill the whole string: trailing characters, a leading blank and an empty
    // value are all refused. from_chars ignores the locale, so the decimal sign is a point on any
    // machine.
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
    // Base 0 accepts decimal, 0x for hex, as hex32 writes it, and a leading 0 for octal: 010 is
    // read as 8.
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // A leading minus is refused because strtoull would accept it and wrap the value round to a
    // huge number.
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
    // For fields that may be negative, such as a weight of -1. Callers cast the result to 32 bits,
    // which turns -1 into 0xFFFFFFFF in the record.
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (errno || *end)
        throw ParseError(std::string("a bad number for ") + what + ": \"" + s + "\"");
    return v;
}

std::vector<UInt8> fromHex(const std::string& s, const char* what)
{
    if (s.size() % 2)
        throw ParseError(std::string("an odd number of hex digits in ") + what);
    // Two digits a byte, high half first: 1f becomes 31. An empty string gives no bytes, so a
    // missing links= or body= simply adds nothing.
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
    // 0,0;5,2 splits at the commas into 0, then 0;5, then 2, and the loop below parts the middle
    // item: four numbers in a flat list. Grouping into points is lost, so callers check the count
    // against the dimension.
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

std::string required(const Fields& f, const char* key)
{
    if (!f.has(key))
        throw ParseError(std::string("no ") + key + "=");
    return f.get(key);
}

void putPoints(std::vector<UInt8>& rec, size_t at, const std::vector<double>& v)
{
    // The record grows to fit and does not shrink. Growing may move the buffer, which makes
    // pointers taken from rec.data() before the call stale.
    if (rec.size() < at + 8 * v.size())
        rec.resize(at + 8 * v.size(), 0);
    for (size_t i = 0; i < v.size(); ++i)
        wrDouble(rec.data() + at + 8 * i, v[i]);
}

void putPoint(std::vector<UInt8>& rec, size_t at, const Fields& f, const char* key, bool d3)
{
    std::vector<double> v = numbers(required(f, key), key);
    if (v.size() != (d3 ? 3u : 2u))
        throw ParseError(std::string(key) + " needs " + (d3 ? "three" : "two") + " numbers");
    putPoints(rec, at, v);
}

double toAngle(const std::string& s, const char* what)
{
    // The ending marks a value that has no exact form in degrees; its digits are taken as they
    // are, without conversion.
    if (s.size() > 3 && s.compare(s.size() - 3, 3, "rad") == 0)
        return toDouble(s.substr(0, s.size() - 3), what);
    return toDouble(s, what) / 180 * std::numbers::pi;
}

/* no rotation= is none */
void putRotation(std::vector<UInt8>& rec, size_t at, const Fields& f, bool d3)
{
    if (!d3)
        return putPoints(rec, at, {f.has("rotation") ? toAngle(f.get("rotation"), "rotation") : 0.0});
    // 1,0,0,0 is the quaternion of no rotation. In 2-D the same default is an angle of 0.
    std::vector<double> q = f.has("rotation") ? numbers(f.get("rotation"), "rotation") : std::vector<double>{1, 0, 0, 0};
    if (q.size() != 4)
        throw ParseError("a 3-D rotation needs four numbers (w,x,y,z)");
    putPoints(rec, at, q);
}

UInt64 optional(const Fields& f, const char* key, UInt64 limit)
{
    // A missing key gives 0 and the limit itself is still allowed. The check comes before the
    // caller's cast to 16 or 32 bits, which would otherwise cut the value off.
    UInt64 v = f.has(key) ? toU64(f.get(key), key) : 0;
    if (v > limit)
        throw ParseError(std::string("too large a value for ") + key);
    return v;
}

/* a cell's transform: transform= as it is, else scale= (one or one a column) times rotation= */
void putTransform(std::vector<UInt8>& rec, const Fields& f, bool d3)
{
    int n = d3 ? 3 : 2;
    size_t at = d3 ? 168 : 160;
    // With transform= given, scale= and rotation= are not read at all, so either one beside it is
    // reported as an unknown field by readDgnText.
    if (f.has("transform"))
    {
        std::vector<double> t = numbers(f.get("transform"), "transform");
        if (t.size() != size_t(n * n))
            throw ParseError(std::string("a transform needs ") + (d3 ? "nine" : "four") + " numbers");
        return putPoints(rec, at, t);
    }
    std::vector<double> s = f.has("scale") ? numbers(f.get("scale"), "scale") : std::vector<double>{1};
    // One number serves all columns, and a missing scale= counts as 1.
    if (s.size() == 1)
        s.assign(n, s[0]);
    if (s.size() != size_t(n))
        throw ParseError(std::string("a scale needs one or ") + (d3 ? "three" : "two") + " numbers");
    double r[3][3];
    if (!d3)
    {
        double a = f.has("rotation") ? toAngle(f.get("rotation"), "rotation") : 0.0, c = std::cos(a), sn = std::sin(a);
        // Written as 0.0 - sn because negating a zero sine would give -0.0. An unrotated matrix
        // holds plain zeros, and the byte comparison tells the two apart.
        r[0][0] = c, r[0][1] = 0.0 - sn, r[1][0] = sn, r[1][1] = c;
    }
    else
    {
        // Scratch space for the four doubles of a quaternion, so that putRotation can parse and
        // check it before it is turned into a matrix.
        std::vector<UInt8> q(32);
        putRotation(q, 0, f, true);
        RotMatrix m;
        readRotation(&m, q.data(), true);
        std::memcpy(r, m.form3d, sizeof r);
    }
    std::vector<double> t;
    // Each column is multiplied by its own scale. With no rotation, scale=2,3 gives the rows 2,0
    // and 0,3.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            t.push_back(r[i][j] * s[j]);
    putPoints(rec, at, t);
}

/* the body of a kind written with its fields; `components` is a cell's count of records below it */
void readFields(std::vector<UInt8>& rec, const Fields& f, bool d3, UInt32 components)
{
    int type = rd16(rec.data());
    // parseElement hands over 104 bytes only if range= was given; the fields below lie right after
    // that display header.
    if (rec.size() != 104)
        throw ParseError("an element written with its fields needs the display header (range=...)");
    // The new bytes start as zeros, and those no field covers stay zero. A record with something
    // else there does not read back and is written in hex. A dimension gets just its 112 bytes
    // here, as its points extend it later.
    rec.resize(type == DIMENSION_ELM ? 112 : mdlElement_fixedSize(type, d3), 0);
    // p holds as long as rec does not grow. The characters of a text and the points of a dimension
    // do extend it, so writes through p have to come before them.
    UInt8* p = rec.data();
    switch (type)
    {
    case ARC_ELM:
    case ELLIPSE_ELM:
    {
        bool arc = type == ARC_ELM;
        std::vector<double> axes = numbers(required(f, "axes"), "axes");
        if (axes.size() != 2)
            throw ParseError("axes needs two numbers (primary, secondary)");
        // An arc keeps start and sweep at 104 and 112, which moves its axes to 120; an ellipse has
        // its axes at 104. readableBodies reads the same places.
        putPoints(rec, arc ? 120 : 104, axes);
        putRotation(rec, arc ? 136 : 120, f, d3);
        putPoint(rec, arc ? (d3 ? 168 : 144) : (d3 ? 152 : 128), f, "centre", d3);
        if (arc)
            wrDouble(p + 104, toAngle(required(f, "start"), "start")), wrDouble(p + 112, toAngle(required(f, "sweep"), "sweep"));
        break;
    }
    case TEXT_ELM:
    {
        wr32(p + 104, UInt32(optional(f, "font", 0xFFFFFFFF)));
        wr16(p + 108, UInt16(optional(f, "just", 0xFFFF)));
        wrDouble(p + 112, toDouble(required(f, "width"), "width"));
        wrDouble(p + 120, toDouble(required(f, "height"), "height"));
        putRotation(rec, 144, f, d3);
        putPoint(rec, d3 ? 176 : 152, f, "origin", d3);
        std::vector<UInt16> units = toUnits(hostUtil::fromUtf8(required(f, "text")));
        if (units.size() > 0xFFFF)
            throw ParseError("a text of more than 65535 units");
        // Counts 16-bit units and not characters: a character beyond 0xFFFF takes two. The count
        // is limited to what its 16-bit field can hold.
        wr16(rec.data() + 110, UInt16(units.size()));
        for (UInt16 u : units)
            rec.push_back(UInt8(u)), rec.push_back(UInt8(u >> 8));
        if (f.has("fields"))
        {
            /* enter-data fields: a count byte, start, length and justification a field, padded to a word */
            std::vector<double> v = numbers(f.get("fields"), "fields");
            if (v.size() % 3 || v.size() / 3 > 255)
                throw ParseError("fields needs start,length,justification for each of at most 255 fields");
            size_t at = rec.size();
            // Rounds count byte and values up to an even size. One field: (1 + 3 + 1) & ~1 = 4
            // bytes, no padding. Two fields: (1 + 6 + 1) & ~1 = 8, the last being padding.
            rec.resize(at + ((1 + v.size() + 1) & ~size_t(1)), 0);
            rec[at] = UInt8(v.size() / 3);
            for (size_t i = 0; i < v.size(); ++i)
            {
                // Values are parsed as doubles, so fractions have to be refused here too, before
                // the cast to a byte would drop them.
                if (v[i] < 0 || v[i] > 255 || v[i] != std::floor(v[i]))
                    throw ParseError("a field value outside 0 to 255");
                rec[at + 1 + i] = UInt8(v[i]);
            }
        }
        break;
    }
    case CELL_HEADER_ELM:
    {
        // 0 while a file is being read, since the count is known only at the closing brace and
        // patched in there. In readsBack it is the record's own count.
        wr32(p + 104, components);
        wr16(p + 108, UInt16(optional(f, "point", 0xFFFF)));
        wr16(p + 110, UInt16(optional(f, "annotation", 0xFFFF)));
        std::vector<UInt16> name = toUnits(hostUtil::fromUtf8(required(f, "name")));
        // The name has room for 16 units before the origin at 144; with 15 at most, a zero stays
        // behind to end it.
        if (name.size() > 15)
            throw ParseError("a cell name longer than 15 units");
        for (size_t i = 0; i < name.size(); ++i)
            wr16(p + 112 + 2 * i, name[i]);
        putPoint(rec, 144, f, "origin", d3);
        putTransform(rec, f, d3);
        break;
    }
    case DIMENSION_ELM:
    {
        UInt32 style = UInt32(optional(f, "dim-style", 0xFFFFFFFF));
        wr16(p + 104, UInt16(style)), wr16(p + 106, UInt16(style >> 16));
        const std::string& kind = required(f, "kind");
        auto named = std::find(std::begin(kDimKinds), std::end(kDimKinds), kind);
        // A name from the list gives its position, anything else must be a number: Radius and 11
        // both store 11. Kinds beyond the list keep working that way.
        UInt64 k = named != std::end(kDimKinds) ? UInt64(named - std::begin(kDimKinds)) : toU64(kind, "kind");
        if (k > 0xFFFF)
            throw ParseError("too large a value for kind");
        wr16(p + 108, UInt16(k));
        std::vector<double> v = numbers(required(f, "points"), "points");
        size_t dim = d3 ? 3 : 2;
        if (v.size() % dim || v.size() / dim > 0xFFFF)
            throw ParseError("points that do not fit the element");
        // The count is written before putPoints, which may move the buffer that p points into.
        wr16(p + 110, UInt16(v.size() / dim));
        putPoints(rec, 112, v);
        break;
    }
    }
}

/* An element line; `implied` header flags come from the line's place (inside a cell's block,
   opening one) and are not written; `components` is what a cell opening a block counts. */
std::vector<UInt8> parseElement(const Fields& f, UInt16 implied, UInt32 components)
{
    std::vector<UInt8> rec(104, 0);
    int type = int(toU64(f.get("type"), "type"));
    wr16(rec.data(), UInt16(type));
    // Bits that follow from the line's place are added to the written flags, as renderElement left
    // them out.
    wr16(rec.data() + 2, UInt16(toU64(f.has("flags") ? f.get("flags") : "0", "flags") | implied));
    wr32(rec.data() + 12, UInt32(toU64(f.has("level") ? f.get("level") : "0", "level")));
    wr64(rec.data() + 16, toU64(f.has("id") ? f.get("id") : "0", "id"));
    wrDouble(rec.data() + 24, f.has("time") ? toDouble(f.get("time"), "time") : 0.0);
    size_t bodyStart = 32;
    // range= switches the display header on. Without it the other display fields are not looked
    // for, so a weight= or color= alone ends up as an unknown field and not as a value dropped in
    // silence.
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
    // Cuts the record back to 32 bytes when there is no display header; otherwise it stays at 104.
    rec.resize(bodyStart);
    // Decides whether points have two or three coordinates. The 3-D bit lies in the display
    // header, so an element without one counts as 2-D.
    bool d3 = (rd16(rec.data() + 2) & ELMHDR_GRAPHIC) && bodyStart == 104 && (rd16(rec.data() + 40) & ELMPROP_3D);
    if (hasFields(type) && !f.has("body"))
        readFields(rec, f, d3, components);
    else
    {
        if (f.has("points"))
        {
            int at = vertexTypeOffset(type);
            std::vector<double> v = numbers(f.get("points"), "points");
            size_t dim = d3 ? 3 : 2;
            if (!at || bodyStart != 104 || v.size() % dim || (type == LINE_ELM && v.size() != 2 * dim))
                throw ParseError("points that do not fit the element");
            // These kinds hold a count in front of their points. Six numbers in 2-D: the record
            // grows to 112, the count at 104 becomes 3, and the points fill it up to 160.
            if (at == 112)
            {
                rec.resize(112, 0);
                wr32(rec.data() + 104, UInt32(v.size() / dim));
            }
            putPoints(rec, rec.size(), v);
        }
        std::vector<UInt8> body = fromHex(f.get("body"), "body");
        // Hex bytes come first and text= after them, the order in which the half-readable texts
        // and tags are written.
        rec.insert(rec.end(), body.begin(), body.end());
        if (f.has("text"))
            for (UInt16 u : toUnits(hostUtil::fromUtf8(f.get("text"))))
                rec.push_back(UInt8(u)), rec.push_back(UInt8(u >> 8));
    }
    if (rec.size() % 2)
        throw ParseError("an element of an odd number of bytes");
    // Sizes in the header are in 16-bit words, so linkages must start on an even byte. A 2-D line
    // ends at 136 bytes, giving 68; with 16 bytes of linkages the whole record is 76 words.
    UInt32 attr = UInt32(rec.size() / 2);
    std::vector<UInt8> links = fromHex(f.get("links"), "links");
    rec.insert(rec.end(), links.begin(), links.end());
    if (rec.size() % 2 || rec.size() > MAX_ELEMENT_SIZE)
        throw ParseError("an element of a bad size");
    wr32(rec.data() + 4, UInt32(rec.size() / 2));
    // Some records store 0 here and not the end of the body. attr=0 brings that back; other values
    // have no effect, since the real one is worked out from the body.
    wr32(rec.data() + 8, f.get("attr") == "0" ? 0 : attr);
    // The finished record passes the general check before it may enter a model; the text returned
    // becomes the error message.
    if (const char* why = checkRecord(rec.data(), rec.size()))
        throw ParseError(why);
    return rec;
}

bool readsBack(const std::string& line, const UInt8* rec, UInt16 implied, UInt32 components)
{
    std::string word, err;
    Fields f;
    std::vector<std::string> bare;
    try
    {
        if (!splitLine(line, word, f, bare, &err))
            return false;
        std::vector<UInt8> back = parseElement(f, implied, components);
        // The whole record counts, header and linkages included. Any parse error also means no, so
        // a failed attempt just makes renderElement try its next form.
        return back.size() == recordBytes(rec) && std::memcmp(back.data(), rec, back.size()) == 0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

/* The element line: the header's fields, then the body in readable fields when they read
   back to the same bytes, else in hex. A cell is readable only as the opener of its block
   (`implied` holding the complex-header bit), since the block gives its component count. */
std::string renderElement(const UInt8* rec, UInt16 implied, bool* readable = nullptr)
{
    std::string s = "element type=" + std::to_string(rd16(rec));
    UInt16 flags = rd16(rec + 2);
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    // An attribute offset of 0 or beyond the record means there are no linkages and the body runs
    // to the end. With 76 words and an offset of 68, the body ends at byte 136 and 16 bytes of
    // linkages follow.
    UInt32 bodyEnd = (attr && attr <= words ? attr : words) * 2;
    // Implied flags are masked out because the place in a block says the same; the reader adds
    // them again.
    s += " flags=" + hex32(flags & ~implied) + " level=" + std::to_string(rd32(rec + 12)) +
         " id=" + std::to_string(rd64(rec + 16)) + " time=" + num(rdDouble(rec + 24));
    if (attr == 0)
        s += " attr=0";
    UInt32 bodyStart = 32;
    // A graphic record too short for the display header is written without range=, its remaining
    // bytes going into the hex body.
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
    int type = rd16(rec);
    bool cellBlock = type == CELL_HEADER_ELM && (implied & ELMHDR_COMPLEX_HEADER);
    if (bodyStart == 104 && (type != CELL_HEADER_ELM || cellBlock))
    {
        // Passed on so that the trial parse writes the count the record already has; the text
        // itself does not contain it.
        UInt32 components = cellBlock ? rd32(rec + 104) : 0;
        // The first form that gives back the same bytes wins, so readableBodies must list the
        // preferred one first.
        for (const std::string& body : readableBodies(rec, bodyEnd, rd16(rec + 40) & ELMPROP_3D))
            if (readsBack(s + body + tail, rec, implied, components))
            {
                if (readable)
                    *readable = true;
                return s + body + tail;
            }
    }
    if (readable)
        *readable = false;
    /* an empty body is written too where no body would mean the readable fields */
    if (bodyEnd > bodyStart || hasFields(type))
        s += " body=" + hex(rec + bodyStart, bodyEnd - bodyStart);
    return s + tail;
}

/* The records from..to, a cell with its components in a block; a cell whose count runs past
   its parent's block, or whose records do not carry the complex bits, stays flat. */
void writeRecords(std::ostream& out, const DgnModel& m)
{
    std::vector<size_t> ends;   /* where each open block ends */
    size_t n = m.slots.size();
    // Runs one step past the last record so that blocks ending there get their closing brace too.
    for (size_t i = 0; i <= n; ++i)
    {
        // A loop and not a single test, because nested cells may end at the same record and then
        // need a brace each, innermost first.
        while (!ends.empty() && ends.back() == i)
        {
            ends.pop_back();
            out << std::string(4 * ends.size(), ' ') << "}\n";
        }
        if (i == n)
            break;
        const UInt8* rec = m.record(m.slots[i]);
        UInt16 implied = ends.empty() ? 0 : ELMHDR_COMPLEX;
        std::string indent(4 * ends.size(), ' ');
        size_t end = ends.empty() ? n : ends.back();
        // The count must stay inside the enclosing block. At i = 2 with a block end of 6, a count
        // of 3 passes (3 < 4), the last component is 5 and the brace comes at 6; a count of 4
        // would not fit. The size test comes first, as the count needs 108 bytes.
        if (rd16(rec) == CELL_HEADER_ELM && (rd16(rec + 2) & ELMHDR_COMPLEX_HEADER) && recordBytes(rec) >= 108 &&
            rd32(rec + 104) < end - i)
        {
            size_t last = i + rd32(rec + 104);
            bool components = true;
            // All records below the cell must carry the complex bit, since inside a block it is
            // implied and would be added on reading even where it was missing.
            for (size_t j = i + 1; j <= last && components; ++j)
                components = rd16(m.record(m.slots[j]) + 2) & ELMHDR_COMPLEX;
            bool readable = false;
            std::string line = components ? renderElement(rec, implied | ELMHDR_COMPLEX_HEADER, &readable) : "";
            if (readable)
            {
                out << indent << line << " {\n";
                // A block is opened only for a cell in readable form; its components then come on
                // the next turns of the loop. Otherwise the cell falls through to the flat line
                // and its components follow unindented.
                ends.push_back(last + 1);
                continue;
            }
        }
        out << indent << renderElement(rec, implied) << "\n";
    }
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
    // p is not checked: callers keep it between DGNPROP_Title and DGNPROP_Company.
    return keys[p];
}

void writeModel(std::ostream& out, const DgnModel& m)
{
    // The model line has to come first, because units, references, elements and xattrs go to the
    // model read last.
    out << "\nmodel id=" << m.id << " name=" << quote(m.name) << " description=" << quote(m.description)
        << " type=" << m.type << " cell=" << int(m.isCell) << " three-d=" << int(m.is3D)
        << (m.cellType ? " cell-type=" + std::to_string(m.cellType) : std::string()) << "\n";
    out << "units master=" << quote(m.masterLabel) << " sub=" << quote(m.subLabel) << " uor-per-sub=" << num(m.uorPerSub)
        << " sub-per-master=" << num(m.subPerMaster) << " origin=" << num(m.globalOrigin.x) << "," << num(m.globalOrigin.y)
        << "," << num(m.globalOrigin.z) << " precision=" << m.linearPrecision << " annotation=" << int(m.annotationFlag)
        << " annotation-scale=" << num(m.annotationScale) << "\n";
    for (const RefAttachment& a : m.refs)
        out << "reference key=" << a.key << " method=" << a.method << " scale=" << num(a.scale) << " file=" << quote(a.fileName)
            << " logical=" << quote(a.logical) << " model=" << quote(a.modelName) << " description=" << quote(a.description)
            << "\n";
    writeRecords(out, m);
    // Keyed by element id and written after the records, one line for each attribute, in the
    // stored order of the list.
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
    // The text is built in memory in full before the target is opened, as opening truncates a file
    // that already exists.
    std::ostringstream out;
    out << "# design file in text form\n" << kTextFormMagic << "\n";
    out << "file next-id=" << f->nextId << " default-model=" << f->defaultModel << " three-d=" << int(f->threeDSeed)
        << " created=" << f->created << " last-saved=" << f->lastSaved << (f->v7Format ? " format=v7" : "") << "\n";
    for (int p = DGNPROP_Title; p <= DGNPROP_Company; ++p)
        if (!f->props[p].empty())
            out << "property " << propKey(p) << " " << quote(f->props[p]) << "\n";
    // Only colours that differ from the grey ramp i,i,i are written; readDgnText starts from the
    // same ramp, so the two must change together.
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
    // Levels must stand before the models, since the reader looks up the level of each graphic
    // element as it comes. Colour and weight are printed signed, so 0xFFFFFFFF shows as -1.
    for (const LevelEntry& e : f->levels)
        out << "level id=" << e.id << " code=" << e.code << " name=" << quote(e.name)
            << " description=" << quote(e.description) << " color=" << Int32(e.color) << " style=" << e.style
            << " weight=" << Int32(e.weight) << " displayed=" << int(e.displayed) << " used=" << int(e.used)
            << " view-off=" << int(e.viewOff) << "\n";
    out << elementTemplateLines(*f);
    for (auto& m : f->models)
        writeModel(out, *m);
    // The dictionary is written as one more model, and only if it holds something; the reader
    // makes an empty one when the text has none.
    if (f->dictionary && (!f->dictionary->slots.empty() || !f->dictionary->xattrs.empty()))
        writeModel(out, *f->dictionary);
    std::ofstream file(textPath, std::ios::binary | std::ios::trunc);
    file << out.str();
    // The flush brings out write errors that buffering would hide, and it also fails when the file
    // could not be opened.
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
    // Dropped so that the text can bring its own dictionary model; one is added after reading if
    // it does not.
    f->dictionary.reset();
    for (int i = 0; i < 256; ++i)
        f->colors[i][0] = f->colors[i][1] = f->colors[i][2] = UInt8(i);
    DgnModel* model = nullptr;
    std::string line;
    int lineNo = 0;
    bool sawMagic = false;
    struct OpenCell
    {
        // An offset and not a pointer, as the arena moves when it grows.
        size_t at;           /* the header's byte in the arena */
        UInt32 components;
    };
    std::vector<OpenCell> cells;
    try
    {
        while (std::getline(in, line))
        {
            ++lineNo;
            // Files saved with CR LF line ends read the same as those with plain LF.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            size_t first = line.find_first_not_of(" \t");
            // Blank lines and lines starting with # are skipped even before the magic line, which
            // lets writeDgnText begin with a remark.
            if (first == std::string::npos || line[first] == '#')
                continue;
            if (!sawMagic)
            {
                // Leading blanks are allowed, but the rest of the line must match to its end.
                if (line.compare(first, std::string::npos, kTextFormMagic) != 0)
                    throw ParseError("not a design file in text form (the first line must be \"" + std::string(kTextFormMagic) + "\")");
                sawMagic = true;
                continue;
            }
            std::string word, err;
            Fields fl;
            std::vector<std::string> bare;
            if (!splitLine(line, word, fl, bare, &err))
                throw ParseError(err);
            // Inside a block only elements and braces may stand, so each record added there is a
            // component to be counted.
            if (!cells.empty() && word != "element" && word != "}")
                throw ParseError("\"" + word + "\" inside a cell's block");
            auto str = [&](const char* k) { return hostUtil::fromUtf8(fl.get(k)); };
            if (word == "file")
            {
                f->nextId = toU64(fl.get("next-id"), "next-id");
                f->defaultModel = ModelId(toI64(fl.get("default-model"), "default-model"));
                f->threeDSeed = toU64(fl.get("three-d"), "three-d") != 0;
                f->created = toU64(fl.get("created"), "created");
                f->lastSaved = toU64(fl.get("last-saved"), "last-saved");
                if (fl.has("format") && fl.get("format") != "v7" && fl.get("format") != "v8")
                    throw ParseError("format is v7 or v8");
                f->v7Format = fl.has("format") && fl.get("format") == "v7";
            }
            else if (word == "property")
            {
                int p = DGNPROP_Title;
                // The tests run left to right: the range check guards propKey's table, and the
                // empty check guards bare[0]. Running off the end means an unknown name.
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
                // Walks the table numbers and compares their names, so a new table needs its name
                // in tableName and its number inside these bounds.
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
            else if (word == "template" || word == "template-group" || word == "template-param")
            {
                std::string why;
                if (!readElementTemplateLine(f, word, fl.values, &why))
                    throw ParseError(why);
            }
            else if (word == "model")
            {
                ModelId id = ModelId(toI64(fl.get("id"), "id"));
                if (findModel(f, id))
                    throw ParseError("a second model with the id " + std::to_string(id));
                // From here on this model receives the lines that follow, until the next model
                // line.
                model = addModel(f, id, str("name"), toU64(fl.get("three-d"), "three-d") != 0);
                model->description = str("description");
                model->type = int(toI64(fl.has("type") ? fl.get("type") : "0", "type"));
                model->isCell = fl.has("cell") && toU64(fl.get("cell"), "cell") != 0;
                model->cellType = int(toI64(fl.has("cell-type") ? fl.get("cell-type") : "0", "cell-type"));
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
                bool opens = bare.size() == 1 && bare[0] == "{";
                if (!bare.empty() && !opens)
                    throw ParseError("an unknown value \"" + bare[0] + "\"");
                // A block needs the fields form: with body= the count would lie in the hex bytes,
                // yet the closing brace writes one over it.
                if (opens && (toU64(fl.get("type"), "type") != CELL_HEADER_ELM || fl.has("body")))
                    throw ParseError("a block opened by an element that is no cell written with its fields");
                // Any depth inside a block implies the complex bit, and an opening brace the
                // header bit. writeRecords leaves out exactly these.
                UInt16 implied = UInt16((cells.empty() ? 0 : ELMHDR_COMPLEX) | (opens ? ELMHDR_COMPLEX_HEADER : 0));
                std::vector<UInt8> rec = parseElement(fl, implied, 0);
                /* an element on a level the file does not hold cannot be drawn, nor checked */
                const bool graphic = (rd16(rec.data() + 2) & ELMHDR_GRAPHIC) != 0;
                if (const UInt32 level = rd32(rec.data() + 12); graphic && level != 0 && !findLevel(f, level))
                    throw ParseError("an element on level " + std::to_string(level) + ", which the level table does not hold");
                // Each open cell counts the record, so an outer cell includes what its inner cells
                // hold. A cell with a line and an inner cell of one line gets 3, the inner one 1.
                // Counting comes before the push so that a cell does not count itself.
                for (OpenCell& c : cells)
                    ++c.components;
                if (opens)
                    cells.push_back({model->arena.size(), 0});
                model->arena.insert(model->arena.end(), rec.begin(), rec.end());
            }
            else if (word == "}")
            {
                if (cells.empty() || !bare.empty() || !fl.values.empty())
                    throw ParseError("a \"}\" that closes no cell");
                // Fills in the count that parseElement left at 0, at byte 104 of the header
                // remembered when the block was opened.
                wr32(model->arena.data() + cells.back().at + 104, cells.back().components);
                cells.pop_back();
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
            /* a misspelt field would otherwise leave its value at the default unnoticed */
            if (word != "template" && word != "template-group" && word != "template-param")
                if (const std::string key = fl.unread(); !key.empty())
                    throw ParseError("an unknown field \"" + key + "\" in the \"" + word + "\" line");
        }
        if (!sawMagic)
            throw ParseError("not a design file in text form (empty)");
        if (!cells.empty())
            throw ParseError("a cell's block is not closed");
        if (f->models.empty())
            throw ParseError("no model");
    }
    catch (const std::exception& e)
    {
        if (error)
            *error = textPath + ":" + std::to_string(lineNo) + ": " + e.what();
        // Nothing half read reaches the caller: the file is freed, *out stays null, and the
        // message names the line reached.
        mdlDgnFileObj_free(&f);
        return MDLERR_BADFILE;
    }
    if (!f->dictionary)
        addModel(f, DICTIONARY_MODELID, L"Dictionary", f->threeDSeed);
    // Gathers the models and the dictionary into one list. Slots are built after all lines are in,
    // when each arena is complete.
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
    // A default that names no model falls back to the first one; the check for at least one model
    // above makes front() valid.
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
    // Starts as zeros, so an input shorter than eight bytes does not match below and is tried as
    // text.
    unsigned char sig[8] = {};
    probe.read(reinterpret_cast<char*>(sig), 8);
    probe.close();
    static const unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    DgnFile* f = nullptr;
    StatusInt st;
    // The first bytes and not the file's name decide: a match is opened as a design file and
    // written as text, everything else is read as text and saved as a design file.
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
    // Reached by both directions, after a failed write as well. The early returns hold no file, as
    // each follows a failed open or read.
    mdlDgnFileObj_free(&f);
    return st;
}

} // namespace hostTesting

/* ---- element templates: the lines of the text form and of the stored stream ---- */

namespace {

struct TemplateKind
{
    // Pairs a parameter number with its word in the text. The writer searches by number and the
    // reader by word, so one entry serves both.
    int         param;
    const char* word;
};
const TemplateKind kTemplateKinds[] = {
    {ETPARAM_Level, "level"},         {ETPARAM_Color, "color"},          {ETPARAM_Weight, "weight"},
    {ETPARAM_LineStyle, "style"},     {ETPARAM_Class, "class"},          {ETPARAM_AreaMode, "fill"},
    {ETPARAM_FillColor, "fill-color"}, {ETPARAM_CellName, "cell"},       {ETPARAM_CellScale, "cell-scale"},
    {ETPARAM_TextStyle, "text-style"}, {ETPARAM_TextParams, "text"},     {ETPARAM_DimensionStyle, "dim-style"},
    {ETPARAM_Pattern, "pattern"},     {ETPARAM_Hatch, "hatch"},
};

const char* templateKindWord(int param)
{
    for (const TemplateKind& k : kTemplateKinds)
        if (k.param == param)
            return k.word;
    return nullptr;
}

bool templateNamed(int param)
{
    // Kinds kept by name= and not by a number. The writer and readElementTemplateLine both ask
    // here, which keeps their branches in step.
    return param == ETPARAM_Level || param == ETPARAM_CellName || param == ETPARAM_TextStyle ||
           param == ETPARAM_DimensionStyle;
}

void writeTemplatePattern(std::ostringstream& out, const PatternParams& p)
{
    out << " modifiers=" << p.modifiers;
    if (p.cellName[0])
        out << " cell=" << quote(p.cellName);
    out << " scale=" << num(p.scale) << " space1=" << num(p.space1) << " space2=" << num(p.space2)
        << " angle1=" << num(p.angle1) << " angle2=" << num(p.angle2);
}

void writeTemplateNode(std::ostringstream& out, const ElementTemplateNode& node, UInt64 parent)
{
    // A node's own line comes before its parameters and children, because the reader looks up the
    // node and the parent by id among those already read.
    out << (node.group ? "template-group" : "template") << " id=" << node.id << " parent=" << parent
        << " name=" << quote(node.name);
    // Written only for a template without an instance; the reader takes a missing instance= as
    // having one.
    if (!node.group && !node.hasInstance)
        out << " instance=0";
    out << "\n";
    for (auto& [param, entries] : node.instance.params)
        for (const ElementTemplateValue& v : entries)
        {
            out << "template-param node=" << node.id << " kind=" << templateKindWord(param);
            if (templateNamed(param))
                out << " name=" << quote(v.name);
            else if (param == ETPARAM_CellScale)
                out << " value=" << num(v.scale);
            else if (param == ETPARAM_FillColor && v.gradient)
                out << " gradient=1";
            else if (param == ETPARAM_TextParams)
                out << " font=" << v.text.font << " width=" << num(v.size.x) << " height=" << num(v.size.y)
                    << " spacing=" << num(v.text.lineSpacing) << " slant=" << num(v.text.slant)
                    << " overrides=" << v.text.overrides[0];
            else if (param == ETPARAM_Pattern || param == ETPARAM_Hatch)
                writeTemplatePattern(out, v.pattern);
            else
                out << " value=" << v.number;
            out << "\n";
        }
    for (const auto& child : node.children)
        writeTemplateNode(out, *child, node.id);
}

} // namespace

namespace dgn {

ElementTemplateNode* findTemplateNode(ElementTemplateNode* root, UInt64 id)
{
    // Depth first, the node itself before its children. A null root gives null, and an id that
    // matches the root returns the root.
    if (!root || root->id == id)
        return root;
    for (const auto& child : root->children)
        if (ElementTemplateNode* hit = findTemplateNode(child.get(), id))
            return hit;
    return nullptr;
}

std::string elementTemplateLines(const DgnFile& file)
{
    std::ostringstream out;
    // The root has no line of its own. Its children are written with parent 0, and a file without
    // templates gives an empty string.
    if (file.templateRoot)
        for (const auto& child : file.templateRoot->children)
            writeTemplateNode(out, *child, 0);
    return out.str();
}

bool readElementTemplateLine(DgnFile* file, const std::string& word, const std::map<std::string, std::string>& values,
                             std::string* error)
{
    Fields fl;
    fl.values = values;
    auto str = [&](const char* k) { return hostUtil::fromUtf8(fl.get(k)); };
    // Measures may be left out and are then 0, unlike the fields read through toU64, which fail
    // when missing.
    auto dbl = [&](const char* k) { return fl.has(k) ? toDouble(fl.get(k), k) : 0.0; };
    try
    {
        // The root appears with the first template line, so a file without such lines keeps none.
        if (!file->templateRoot)
            file->templateRoot = std::make_shared<ElementTemplateNode>();
        ElementTemplateNode* root = file->templateRoot.get();
        if (word == "template" || word == "template-group")
        {
            auto node = std::make_unique<ElementTemplateNode>();
            node->id = toU64(fl.get("id"), "id");
            // 0 is refused because parent=0 stands for the top level. Ids must be unique over the
            // whole tree, since parents and parameters are found by id alone.
            if (!node->id || findTemplateNode(root, node->id))
                throw ParseError("a template id that is 0 or taken: " + fl.get("id"));
            node->name = str("name");
            node->group = word == "template-group";
            node->hasInstance = !node->group && (!fl.has("instance") || toU64(fl.get("instance"), "instance"));
            ElementTemplateNode* parent = findTemplateNode(root, toU64(fl.get("parent"), "parent"));
            // Only a group may have children, and it must have been read earlier, so the order of
            // lines matters.
            if (!parent || !parent->group)
                throw ParseError("a template whose parent is no group read before it");
            parent->children.push_back(std::move(node));
            return true;
        }
        ElementTemplateNode* node = findTemplateNode(root, toU64(fl.get("node"), "node"));
        // Groups and templates marked instance=0 take no parameters.
        if (!node || !node->hasInstance)
            throw ParseError("a template parameter of no template with an instance");
        int param = 0;
        for (const TemplateKind& k : kTemplateKinds)
            if (fl.get("kind") == k.word)
                param = k.param;
        if (!param)
            throw ParseError("an unknown template parameter \"" + fl.get("kind") + "\"");
        ElementTemplateValue v;
        // The branches match those of writeTemplateNode; a field added on one side has to be added
        // on the other. A fill colour without gradient= falls through to the plain number at the
        // end.
        if (templateNamed(param))
            v.name = str("name");
        else if (param == ETPARAM_CellScale)
            v.scale = toDouble(fl.get("value"), "value");
        else if (param == ETPARAM_FillColor && fl.has("gradient"))
            v.gradient = toU64(fl.get("gradient"), "gradient") != 0;
        else if (param == ETPARAM_TextParams)
        {
            v.text.font = UInt32(toU64(fl.get("font"), "font"));
            v.size = {dbl("width"), dbl("height")};
            v.text.lineSpacing = dbl("spacing");
            v.text.slant = dbl("slant");
            v.text.overrides[0] = UInt16(toU64(fl.get("overrides"), "overrides"));
        }
        else if (param == ETPARAM_Pattern || param == ETPARAM_Hatch)
        {
            v.pattern.modifiers = UInt32(toU64(fl.get("modifiers"), "modifiers"));
            v.pattern.SetCellName(str("cell").c_str());
            v.pattern.scale = dbl("scale");
            v.pattern.space1 = dbl("space1");
            v.pattern.space2 = dbl("space2");
            v.pattern.angle1 = dbl("angle1");
            v.pattern.angle2 = dbl("angle2");
        }
        else
            v.number = toI64(fl.get("value"), "value");
        // Several lines of one kind are appended, so a template keeps them all in the order
        // written.
        node->instance.params[param].push_back(std::move(v));
        return true;
    }
    catch (const std::exception& e)
    {
        *error = e.what();
        return false;
    }
}

bool readElementTemplateText(DgnFile* file, const std::string& text, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty())
            continue;
        std::string word;
        Fields fl;
        std::vector<std::string> bare;
        // Stops at the first bad line and leaves its message in *error, which must not be null
        // here. Nodes from earlier lines stay in the file, so a caller that gets false holds a
        // partly filled tree.
        if (!splitLine(line, word, fl, bare, error) || !readElementTemplateLine(file, word, fl.values, error))
            return false;
    }
    return true;
}

} // namespace dgn
