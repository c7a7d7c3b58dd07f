/* The compound-file form of a design file: the storage "Dgn-Md" with our streams, and the
   summary and document-summary property sets at the root. */
#include <cstdio>
#include <ctime>
#include <gsf/gsf.h>
#include <stdexcept>
#include <unistd.h>
#include "core/fault.h"
#include "core/hostUtil.h"
#include "dgn/dgnInternal.h"
#include "dgn/elementTemplates.h"
#include "host/testingDgnFile.h"

using namespace dgn;

namespace {

// First value in the streams built with Writer, except where the content is raw: the element
// streams and ElementTemplates carry no version. Reader::version accepts this exact number and
// nothing else, so raising it makes existing files fail to load.
const UInt32 kVersion = 1;
const char*  kStorage = "Dgn-Md";

/* libgsf reports a damaged file on stderr as well as by its result: the reason is said
   once, by the caller, so its own messages stay off the terminal */
void quietGsfLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void initGsf()
{
    // saveFile and openCompoundFile both call this before touching libgsf, so either may come
    // first. The flag keeps a second call from repeating the set-up.
    static bool done = false;
    if (!done)
    {
        gsf_init();
        // A GLib log handler belongs to one domain, so each of the two needs its own call.
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                              quietGsfLog, nullptr);
        done = true;
    }
}

/* ---- stream writer and reader ---- */

struct Writer
{
    // The bytes of one stream, built up in memory and handed to writeStream when complete. There
    // are no field tags or padding, so the order of the calls is the format, and the Reader calls
    // in loadFile must mirror it.
    std::vector<UInt8> b;
    void u8(UInt8 v) { b.push_back(v); }
    void u32(UInt32 v) { UInt8 t[4]; wr32(t, v); b.insert(b.end(), t, t + 4); }
    void u64(UInt64 v) { UInt8 t[8]; wr64(t, v); b.insert(b.end(), t, t + 8); }
    void dbl(double v) { UInt8 t[8]; wrDouble(t, v); b.insert(b.end(), t, t + 8); }
    void str(const std::wstring& s)
    {
        /* 16-bit units on disk */
        u32(UInt32(s.size()));
        for (wchar_t c : s)
        {
            // One wchar_t gives one 16-bit unit, low byte first, so the count written above stays
            // right. A character beyond 0xFFFF becomes '?' instead of a surrogate pair. The letter
            // A is stored as 41 00.
            UInt16 u = UInt16(c > 0xFFFF ? L'?' : c);
            b.push_back(UInt8(u));
            b.push_back(UInt8(u >> 8));
        }
    }
    // The length prefix is 32 bits and counts bytes, where str() counts 16-bit units.
    void bytes(const std::vector<UInt8>& v) { u32(UInt32(v.size())); b.insert(b.end(), v.begin(), v.end()); }
};

// Walks over a stream's bytes and throws std::runtime_error as soon as they run out. It keeps a
// reference to the buffer, not a copy, so the buffer must outlive it and must not be refilled
// meanwhile. loadFile reuses one buffer and therefore gives each Reader its own block.
struct Reader
{
    std::string name;
    const std::vector<UInt8>& b;
    size_t p = 0;
    Reader(std::string n, const std::vector<UInt8>& buf) : name(std::move(n)), b(buf) {}
    void need(size_t n)
    {
        // p never passes b.size(), so the subtraction cannot wrap, whereas p + n could on a 32-bit
        // size_t. With 10 bytes and p at 8, need(2) passes and need(3) throws.
        if (b.size() - p < n)
            throw std::runtime_error("stream \"" + name + "\" is truncated at byte " + std::to_string(p));
    }
    UInt8  u8() { need(1); return b[p++]; }
    UInt32 u32() { need(4); UInt32 v = rd32(&b[p]); p += 4; return v; }
    UInt64 u64() { need(8); UInt64 v = rd64(&b[p]); p += 8; return v; }
    double dbl() { need(8); double v = rdDouble(&b[p]); p += 8; return v; }
    std::wstring str()
    {
        UInt32 n = u32();
        // Checked before the reserve, so a damaged count cannot ask for more memory than the
        // stream could fill. The widening to size_t matters where that is 64 bits: 0x80000000 * 2
        // in 32 bits would be 0 and pass.
        need(size_t(n) * 2);
        std::wstring s;
        s.reserve(n);
        for (UInt32 i = 0; i < n; ++i, p += 2)
            s += wchar_t(rd16(&b[p]));
        return s;
    }
    std::vector<UInt8> bytes()
    {
        UInt32 n = u32();
        // The check must precede the copy, because the iterators are not checked against the end
        // of the buffer.
        need(n);
        std::vector<UInt8> v(b.begin() + p, b.begin() + p + n);
        p += n;
        return v;
    }
    void version()
    {
        UInt32 v = u32();
        if (v != kVersion)
            throw std::runtime_error("stream \"" + name + "\" has the unknown version " + std::to_string(v));
    }
};

// Used by both save and load, so the names agree. Model 3 has its records in "Elements-3", while
// the dictionary model has a name in place of its number.
std::string elementStreamName(ModelId id)
{
    return id == DICTIONARY_MODELID ? "Elements-Dictionary" : "Elements-" + std::to_string(id);
}

// The tables that are saved and loaded, in this order. A table added here also needs a case in
// tableStream, or it would share the name "TagSets" through the default.
const int kTables[] = {DGNTABLE_Font, DGNTABLE_LineStyle, DGNTABLE_TextStyle, DGNTABLE_DimStyle, DGNTABLE_TagSet};
const char* tableStream(int t)
{
    switch (t)
    {
    case DGNTABLE_Font: return "Fonts";
    case DGNTABLE_LineStyle: return "LineStyles";
    case DGNTABLE_TextStyle: return "TextStyles";
    case DGNTABLE_DimStyle: return "DimStyles";
    default: return "TagSets";
    }
}

/* property-set names for DGNPROP_* */
const char* propName(int p)
{
    // writeProperties and readProperties run from Title to Company and both translate through
    // here. A value without a case becomes the company name, so a new property in that range needs
    // its own case.
    switch (p)
    {
    case DGNPROP_Title: return GSF_META_NAME_TITLE;
    case DGNPROP_Author: return GSF_META_NAME_CREATOR;
    case DGNPROP_Subject: return GSF_META_NAME_SUBJECT;
    case DGNPROP_Keywords: return GSF_META_NAME_KEYWORDS;
    case DGNPROP_Comments: return GSF_META_NAME_DESCRIPTION;
    case DGNPROP_Manager: return GSF_META_NAME_MANAGER;
    default: return GSF_META_NAME_COMPANY;
    }
}

// The Unix epoch as a FILETIME, which counts 100 ns ticks from the start of 1601: 11644473600
// seconds times 10000000.
const UInt64 kEpochFiletime = 116444736000000000ull;

void insertTime(GsfDocMetaData* meta, const char* name, UInt64 filetime)
{
    GsfTimestamp* ts = gsf_timestamp_new();
    // The timestamp holds whole seconds since the Unix epoch. A file time 25000000 ticks after the
    // epoch gives 2, and one at or before the epoch gives 0 instead of wrapping in the unsigned
    // subtraction.
    gsf_timestamp_set_time(ts, filetime > kEpochFiletime ? (filetime - kEpochFiletime) / 10000000ull : 0);
    // Allocated with GLib because the metadata object takes over both the value and the duplicated
    // name and frees them later. The timestamp itself is copied into the value, so it can be freed
    // here.
    GValue* v = g_new0(GValue, 1);
    g_value_init(v, GSF_TIMESTAMP_TYPE);
    gsf_timestamp_to_value(ts, v);
    gsf_timestamp_free(ts);
    gsf_doc_meta_data_insert(meta, g_strdup(name), v);
}

// Returns false and leaves *filetime alone when the property is absent, is not a timestamp or does
// not parse. readProperties relies on this to keep the time the file already had.
bool readTime(GsfDocMetaData* meta, const char* name, UInt64* filetime)
{
    GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name);
    const GValue* v = prop ? gsf_doc_prop_get_val(prop) : nullptr;
    if (!v || !VAL_IS_GSF_TIMESTAMP(v))
        return false;
    auto* ts = static_cast<GsfTimestamp*>(g_value_get_boxed(v));
    // The time is taken from the timestamp's text form, a new string that must be freed whatever
    // the parse gives.
    char* text = gsf_timestamp_as_string(ts);
    struct tm tm{};
    // All six numbers must be found. A text that stops after the day gives 3 and is refused.
    bool ok = text && std::sscanf(text, "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                                  &tm.tm_min, &tm.tm_sec) == 6;
    g_free(text);
    if (!ok)
        return false;
    // struct tm counts years from 1900 and months from 0, so the year 2000 becomes 100 and January
    // becomes 0. timegm then reads the fields as UTC, whatever the local time zone.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    *filetime = UInt64(timegm(&tm)) * 10000000ull + kEpochFiletime;
    return true;
}

bool writeBytes(GsfOutput* out, const UInt8* data, size_t size)
{
    bool ok = true;
    const size_t chunk = 1 << 20;
    for (size_t off = 0; ok && off < size; off += chunk)
        ok = gsf_output_write(out, std::min(chunk, size - off), data + off);
    return ok;
}

bool writeStream(GsfOutfile* dir, const char* name, const UInt8* data, size_t size)
{
    GsfOutput* out = gsf_outfile_new_child(dir, name, FALSE);
    if (!out)
        return false;
    bool ok = writeBytes(out, data, size);
    // The close comes first in the expression so that it happens even after a failed write. A
    // failure of either makes the result false.
    ok = gsf_output_close(out) && ok;
    g_object_unref(out);
    return ok;
}

bool writeStream(GsfOutfile* dir, const char* name, const Writer& w) { return writeStream(dir, name, w.b.data(), w.b.size()); }

/* A model's records in position order. A record rewritten in place with fewer words leaves
   the rest of its room unused in the arena: only each record's own words are written, so
   the stream reads back record after record. Runs that lie end to end go out as one. */
bool writeElements(GsfOutfile* dir, const char* name, const DgnModel& m)
{
    GsfOutput* out = gsf_outfile_new_child(dir, name, FALSE);
    if (!out)
        return false;
    bool   ok = true;
    // [from, to) is the stretch of the arena that is waiting to be written. It grows while records
    // touch and is flushed at a gap.
    UInt64 from = 0, to = 0;
    for (const ElementRefBase& s : m.slots)
    {
        // With records at 0 (20 words), 40 (30 words) and 120, the first two join as 0 to 100. The
        // third does not start at 100, so those bytes go out and a new stretch begins at 120.
        if (s.offset != to)
        {
            ok = ok && writeBytes(out, m.arena.data() + from, size_t(to - from));
            from = s.offset;
        }
        // Record lengths count 16-bit words, offsets count bytes. The record's capacity is ignored
        // here on purpose: only its current words belong in the stream.
        to = s.offset + UInt64(s.words) * 2;
    }
    // The loop flushes only on meeting a gap, so the last stretch is still pending here. For a
    // model without records it is empty, and the stream is created with no bytes.
    ok = ok && writeBytes(out, m.arena.data() + from, size_t(to - from));
    ok = gsf_output_close(out) && ok;
    g_object_unref(out);
    return ok;
}

// Fills out with the whole stream, replacing what it held. A missing stream throws when required
// and otherwise returns false with out untouched. A stream that exists but cannot be read throws
// in both cases.
bool readStream(GsfInfile* dir, const char* name, std::vector<UInt8>& out, bool required)
{
    GsfInput* in = gsf_infile_child_by_name(dir, name);
    if (!in)
    {
        if (required)
            throw std::runtime_error(std::string("the stream \"") + name + "\" is missing");
        return false;
    }
    gsf_off_t size = gsf_input_size(in);
    out.resize(size_t(size));
    const size_t chunk = 1 << 20;
    for (size_t off = 0; off < out.size(); off += chunk)
        if (!gsf_input_read(in, std::min(chunk, out.size() - off), out.data() + off))
        {
            // The input is released by hand before the throw, since nothing else would do it on
            // that path.
            g_object_unref(in);
            throw std::runtime_error(std::string("the stream \"") + name + "\" cannot be read");
        }
    g_object_unref(in);
    return true;
}

void writeProperties(GsfOutfile* root, DgnFile* f)
{
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    for (int p = DGNPROP_Title; p <= DGNPROP_Company; ++p)
        if (!f->props[p].empty())
        {
            GValue* v = g_new0(GValue, 1);
            g_value_init(v, G_TYPE_STRING);
            g_value_set_string(v, hostUtil::toUtf8(f->props[p]).c_str());
            gsf_doc_meta_data_insert(meta, g_strdup(propName(p)), v);
        }
    insertTime(meta, GSF_META_NAME_DATE_CREATED, f->created);
    insertTime(meta, GSF_META_NAME_DATE_MODIFIED, f->lastSaved);
    // Both sets are written from the same metadata object. The last argument tells libgsf which
    // share to write: TRUE for the document summary, FALSE for the summary.
    GsfOutput* doc = gsf_outfile_new_child(root, "\005DocumentSummaryInformation", FALSE);
    gsf_doc_meta_data_write_to_msole(meta, doc, TRUE);
    gsf_output_close(doc);
    g_object_unref(doc);
    GsfOutput* sum = gsf_outfile_new_child(root, "\005SummaryInformation", FALSE);
    gsf_doc_meta_data_write_to_msole(meta, sum, FALSE);
    gsf_output_close(sum);
    g_object_unref(sum);
    g_object_unref(meta);
}

void readProperties(GsfInfile* root, DgnFile* f)
{
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    // Both sets are gathered into one metadata object, so the lookups below need not know which of
    // them held a property. Either may be absent.
    for (const char* name : {"\005SummaryInformation", "\005DocumentSummaryInformation"})
        if (GsfInput* in = gsf_infile_child_by_name(root, name))
        {
            // A property set that cannot be parsed does not fail the load: the error is dropped
            // and the properties that were read still count.
            if (GError* err = gsf_doc_meta_data_read_from_msole(meta, in))
                g_error_free(err);
            g_object_unref(in);
        }
    for (int p = DGNPROP_Title; p <= DGNPROP_Company; ++p)
    {
        GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, propName(p));
        const GValue* v = prop ? gsf_doc_prop_get_val(prop) : nullptr;
        // A property of another type than string is passed over, and the field keeps its value.
        if (v && G_VALUE_HOLDS_STRING(v) && g_value_get_string(v))
            f->props[p] = hostUtil::fromUtf8(g_value_get_string(v));
    }
    readTime(meta, GSF_META_NAME_DATE_CREATED, &f->created);
    readTime(meta, GSF_META_NAME_DATE_MODIFIED, &f->lastSaved);
    g_object_unref(meta);
}

// Writes the fields in exactly the order in which readModel takes them. The model's id is not
// among them: saveFile puts it in front, and loadFile reads it first to find the model to fill.
void writeModel(Writer& w, const DgnModel& m)
{
    w.str(m.masterLabel), w.str(m.subLabel);
    w.dbl(m.uorPerSub), w.dbl(m.subPerMaster);
    w.dbl(m.globalOrigin.x), w.dbl(m.globalOrigin.y), w.dbl(m.globalOrigin.z);
    w.u32(UInt32(m.linearPrecision));
    w.u8(m.annotationFlag);
    w.dbl(m.annotationScale);
}

void readModel(Reader& r, DgnModel& m)
{
    // The comma operator fixes the order of the reads from left to right. Passing several r calls
    // as arguments to one function would leave that order open and could swap fields.
    m.masterLabel = r.str(), m.subLabel = r.str();
    m.uorPerSub = r.dbl(), m.subPerMaster = r.dbl();
    m.globalOrigin.x = r.dbl(), m.globalOrigin.y = r.dbl(), m.globalOrigin.z = r.dbl();
    m.linearPrecision = int(r.u32());
    m.annotationFlag = r.u8();
    m.annotationScale = r.dbl();
}

} // namespace

namespace dgn {

// Builds the whole compound file under a temporary name: properties at the root, then the streams
// inside the storage, then the closes from the inside out, then the rename. ok gathers the
// failures of the stream writes and closes, and once it is false no further stream is started.
StatusInt saveFile(DgnFile* f, const std::string& path, std::string* error)
{
    initGsf();
    /* written beside the target and renamed over it, so a failed save leaves the old file */
    std::string tmp = path + ".saving~";
    // Test hook: a true result stands for a failed creation, and it is asked before anything
    // exists that would need cleaning up.
    if (hostFault::check(hostFault::Create, tmp))
    {
        *error = "the file cannot be written";
        return MDLERR_ACCESSVIOLATION;
    }
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(tmp.c_str(), &err);
    if (!sink)
    {
        *error = err ? err->message : "the file cannot be written";
        if (err) g_error_free(err);
        return MDLERR_ACCESSVIOLATION;
    }
    // The compound file holds its own reference to the sink, so ours can go at once.
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    // Kept so that a failed save can put back the time of the last good one.
    UInt64 savedBefore = f->lastSaved;
    // Cut to whole seconds because the property set keeps no more, so memory and a reloaded file
    // agree. 17654321 ticks become 10000000.
    if (!f->keepTimes)
        f->lastSaved = nowFiletime() / 10000000ull * 10000000ull;
    if (!f->created)
        f->created = f->lastSaved;
    // Must follow the two assignments above, since it stores both times.
    writeProperties(root, f);
    GsfOutput* dirOut = gsf_outfile_new_child(root, kStorage, TRUE);
    GsfOutfile* dir = GSF_OUTFILE(dirOut);
    bool ok = true;

    Writer header;
    header.u32(kVersion);
    header.u64(f->nextId);
    header.u32(UInt32(f->defaultModel));
    header.u8(f->threeDSeed);
    ok = ok && writeStream(dir, "Header", header);

    Writer index, models, refs, xattrs;
    index.u32(kVersion), models.u32(kVersion), refs.u32(kVersion), xattrs.u32(kVersion);
    index.u32(UInt32(f->models.size()));
    // The dictionary joins the models for these streams but is left out of the model index.
    // loadFile creates it by itself when the index has not done so.
    std::vector<DgnModel*> all;
    for (auto& m : f->models)
        all.push_back(m.get());
    if (f->dictionary)
        all.push_back(f->dictionary.get());
    // The index lists the ids from which loadFile creates its models. The other streams refer to
    // models by id, and the loader therefore reads this one before them.
    for (auto& m : f->models)
    {
        index.u32(UInt32(m->id));
        index.str(m->name), index.str(m->description);
        index.u32(UInt32(m->type));
        index.u8(m->isCell), index.u8(m->is3D);
    }
    models.u32(UInt32(all.size()));
    refs.u32(UInt32(all.size()));
    xattrs.u32(UInt32(all.size()));
    // One pass fills three streams side by side and writes each model's records directly. In each
    // of the three, the model's id comes before its part.
    for (DgnModel* m : all)
    {
        models.u32(UInt32(m->id));
        writeModel(models, *m);
        refs.u32(UInt32(m->id));
        refs.u32(UInt32(m->refs.size()));
        for (const RefAttachment& a : m->refs)
        {
            // Key and method are signed and travel as their 32-bit pattern, so casting back to
            // Int32 on loading restores negative values.
            refs.u32(UInt32(a.key)), refs.u32(UInt32(a.method)), refs.dbl(a.scale);
            refs.str(a.fileName), refs.str(a.logical), refs.str(a.modelName), refs.str(a.description);
        }
        xattrs.u32(UInt32(m->id));
        xattrs.u32(UInt32(m->xattrs.size()));
        for (auto& [id, list] : m->xattrs)
        {
            xattrs.u64(id);
            xattrs.u32(UInt32(list.size()));
            for (const XAttr& x : list)
            {
                // The major and minor numbers take 32 bits each here and are narrowed to 16 again
                // on loading.
                xattrs.u32(x.major), xattrs.u32(x.minor), xattrs.u32(x.id);
                xattrs.bytes(x.data);
            }
        }
        ok = ok && writeElements(dir, elementStreamName(m->id).c_str(), *m);
    }
    ok = ok && writeStream(dir, "ModelIndex", index) && writeStream(dir, "Models", models) &&
         writeStream(dir, "References", refs) && writeStream(dir, "XAttributes", xattrs);

    /* the old-format mark and the cell models' types: a stream of its own, written only when
       one is set, so files without them stay as they were */
    bool anyCellType = false;
    for (auto& m : f->models)
        anyCellType = anyCellType || m->cellType != 0;
    if (f->v7Format || anyCellType)
    {
        Writer format;
        format.u32(kVersion);
        format.u8(f->v7Format);
        // Once the stream is written it lists all models of the file, including those whose cell
        // type is 0.
        format.u32(UInt32(f->models.size()));
        for (auto& m : f->models)
            format.u32(UInt32(m->id)), format.u32(UInt32(m->cellType));
        ok = ok && writeStream(dir, "FileFormat", format);
    }

    Writer levels;
    levels.u32(kVersion);
    levels.u32(UInt32(f->levels.size()));
    for (const LevelEntry& e : f->levels)
    {
        levels.u32(e.id), levels.u32(e.code);
        levels.str(e.name), levels.str(e.description);
        levels.u32(e.color), levels.u32(UInt32(e.style)), levels.u32(e.weight);
        // Bit 0 is displayed and bit 1 is used; the shift binds tighter than the or. A level that
        // is used but not displayed gives 2, one that is both gives 3.
        levels.u8(UInt8(e.displayed | e.used << 1));
        levels.u8(e.viewOff);
    }
    ok = ok && writeStream(dir, "Levels", levels);

    Writer colors;
    colors.u32(kVersion);
    // The colour table goes out as raw bytes without a count, so its size in memory is part of the
    // format. loadFile copies back the same number of bytes.
    colors.b.insert(colors.b.end(), &f->colors[0][0], &f->colors[0][0] + sizeof f->colors);
    /* the extended colours follow the table; a file without them ends here */
    if (!f->extColors.empty())
    {
        colors.u32(UInt32(f->extColors.size()));
        for (const ExtendedColor& e : f->extColors)
        {
            colors.b.insert(colors.b.end(), e.rgb, e.rgb + 3);
            colors.str(e.book);
            colors.str(e.name);
        }
    }
    ok = ok && writeStream(dir, "Colors", colors);

    for (int t : kTables)
    {
        Writer w;
        w.u32(kVersion);
        auto it = f->tables.find(t);
        // A table the file does not have is still written, as a stream with the count 0.
        w.u32(it == f->tables.end() ? 0 : UInt32(it->second.size()));
        if (it != f->tables.end())
            for (const TableEntry& e : it->second)
            {
                w.u32(e.id);
                w.str(e.name);
                w.bytes(e.data);
            }
        ok = ok && writeStream(dir, tableStream(t), w);
    }
    if (f->templateRoot)
    {
        // Stored as plain text with no version or count in front, because the loader hands the
        // entire stream to readElementTemplateText.
        const std::string lines = elementTemplateLines(*f);
        ok = ok && writeStream(dir, "ElementTemplates", reinterpret_cast<const UInt8*>(lines.data()), lines.size());
    }
    // The storage must be closed before the root that contains it. Each close stands before the &&
    // so that it runs even when an earlier step failed.
    ok = gsf_output_close(dirOut) && ok;
    g_object_unref(dirOut);
    ok = gsf_output_close(GSF_OUTPUT(root)) && ok;
    g_object_unref(root);
    /* the compound file reaches the disk as one write */
    ok = ok && !hostFault::check(hostFault::Write, tmp);
    // The label is only put together when gArmed is set, so an ordinary save does not build the
    // string.
    ok = ok && !(hostFault::gArmed && hostFault::hit(hostFault::Rename, tmp + " -> " + path));
    // rename runs only when all went well, and it replaces the target in one step. Otherwise the
    // temporary file is removed and lastSaved goes back to its former value.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        unlink(tmp.c_str());
        f->lastSaved = savedBefore;
        *error = "the file cannot be written";
        return MDLERR_ACCESSVIOLATION;
    }
    return SUCCESS;
}

// Returns a root that the caller must unref, or null with both *failure and *error filled in. On
// success neither is written, so they may be read only after a null result.
GsfInfile* openCompoundFile(const std::string& path, CompoundOpenFailure* failure, std::string* error)
{
    initGsf();
    // A missing file is told apart from an unreadable one because rewriteCompoundFile starts a new
    // file in the first case and gives up in the second.
    if (access(path.c_str(), F_OK) != 0)
    {
        *failure = CompoundOpenFailure::Missing;
        *error = "no such file";
        return nullptr;
    }
    GError* err = nullptr;
    GsfInput* in = gsf_input_stdio_new(path.c_str(), &err);
    if (!in)
    {
        *failure = CompoundOpenFailure::Unreadable;
        *error = err ? err->message : "the file cannot be read";
        if (err) g_error_free(err);
        return nullptr;
    }
    // The root keeps its own reference to the input, hence the unref directly after, which is
    // right whether the open succeeded or not.
    GsfInfile* root = gsf_infile_msole_new(in, &err);
    g_object_unref(in);
    if (!root)
    {
        *failure = CompoundOpenFailure::NotCompound;
        *error = "not a compound file";
        /* the compound file's signature with blocks it cannot read: damaged or cut short */
        static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        unsigned char head[8] = {};
        if (FILE* f = std::fopen(path.c_str(), "rb"))
        {
            // A file with fewer than 8 bytes fails the length test and keeps the "not a compound
            // file" message.
            if (std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, signature, sizeof head) == 0)
                *error = "a compound file that is damaged or cut short";
            std::fclose(f);
        }
        if (err) g_error_free(err);
    }
    return root;
}

namespace {

bool isStorage(GsfInput* child)
{
    // The type test alone is not enough, as a stream's object can be an infile too. libgsf reports
    // -1 children for something that is not a storage, while an empty storage reports 0 and still
    // counts as one.
    return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

bool readAll(GsfInput* in, std::vector<UInt8>& out)
{
    out.resize(size_t(gsf_input_size(in)));
    // An empty stream succeeds without a read, because gsf_input_read signals failure by null and
    // there would be nothing to point at.
    return out.empty() || gsf_input_read(in, out.size(), out.data());
}

// Copies a storage recursively, looking up each child's full path, such as "Dgn-Md/Header", in
// streams. Entries that are found are erased, so what remains afterwards is what the old file did
// not contain. prefix is empty at the root and ends in a slash below it.
bool copyTree(GsfInfile* in, GsfOutfile* out, const std::string& prefix, StreamReplacements& streams)
{
    bool ok = true;
    for (int i = 0; ok && i < gsf_infile_num_children(in); ++i)
    {
        const char* name = gsf_infile_name_by_index(in, i);
        GsfInput* child = gsf_infile_child_by_index(in, i);
        if (!name || !child)
        {
            if (child) g_object_unref(child);
            return false;
        }
        std::string path = prefix + name;
        auto replaced = streams.find(path);
        std::vector<UInt8> data;
        if (replaced != streams.end())
        {
            // An entry without data means the stream is to be dropped: nothing is written, and the
            // old content is not copied either.
            if (replaced->second)
                ok = writeStream(out, name, replaced->second->data(), replaced->second->size());
            // The lookup precedes the storage test, so an entry that names a storage takes the
            // place of everything below it.
            streams.erase(replaced);
        }
        else if (isStorage(child))
        {
            GsfOutput* sub = gsf_outfile_new_child(out, name, TRUE);
            // The new storage has to be closed after its children are copied and before its parent
            // is closed. That also happens when the copy below it failed.
            ok = sub && copyTree(GSF_INFILE(child), GSF_OUTFILE(sub), path + "/", streams);
            if (sub)
            {
                ok = gsf_output_close(sub) && ok;
                g_object_unref(sub);
            }
        }
        else
            ok = readAll(child, data) && writeStream(out, name, data.data(), data.size());
        g_object_unref(child);
    }
    return ok;
}

} // namespace

// Copies the compound file to a temporary one with some streams replaced, dropped or added, then
// renames it over the original. streams is taken by value because copyTree erases entries from it.
bool rewriteCompoundFile(const std::string& path, StreamReplacements streams)
{
    CompoundOpenFailure failure;
    std::string error;
    GsfInfile* old = openCompoundFile(path, &failure, &error);
    // Only a missing file may go on, and then the result holds just the given streams. A file that
    // exists but does not open is left alone.
    if (!old && failure != CompoundOpenFailure::Missing)
        return false;
    std::string tmp = path + ".rewrite~";
    if (hostFault::check(hostFault::Create, tmp))
    {
        if (old)
            g_object_unref(old);
        return false;
    }
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(tmp.c_str(), &err);
    if (!sink)
    {
        if (err) g_error_free(err);
        if (old) g_object_unref(old);
        return false;
    }
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    bool ok = !old || copyTree(old, root, "", streams);
    if (old)
        g_object_unref(old);
    // The entries copyTree did not meet are new streams and go to the root. One without data asked
    // to drop something that is not there, so it is passed over.
    for (auto& [name, data] : streams)
        if (ok && data)
            ok = writeStream(root, name.c_str(), data->data(), data->size());
    ok = gsf_output_close(GSF_OUTPUT(root)) && ok;
    g_object_unref(root);
    ok = ok && !hostFault::check(hostFault::Write, tmp);
    ok = ok && !(hostFault::gArmed && hostFault::hit(hostFault::Rename, tmp + " -> " + path));
    // Until this rename the original is untouched, and a failure at any point before it only costs
    // the temporary file.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Fills f stream by stream, in an order that matters: header, then model index, then what refers
// to models by id. Damage shows up as an exception from a Reader, readStream or a check below and
// ends as MDLERR_BADFILE with its text in *error. f then keeps whatever was read up to that point.
StatusInt loadFile(DgnFile* f, const std::string& path, std::string* error)
{
    CompoundOpenFailure failure;
    GsfInfile* root = openCompoundFile(path, &failure, error);
    if (!root)
        return failure == CompoundOpenFailure::Missing      ? MDLERR_NOSUCHFILE
               : failure == CompoundOpenFailure::Unreadable ? MDLERR_ACCESSVIOLATION
                                                            : MDLERR_BADFILE;
    GsfInput* dirIn = gsf_infile_child_by_name(root, kStorage);
    if (!dirIn || !GSF_IS_INFILE(dirIn))
    {
        if (dirIn) g_object_unref(dirIn);
        g_object_unref(root);
        *error = "not a design file (no \"Dgn-Md\" storage)";
        return MDLERR_BADFILE;
    }
    GsfInfile* dir = GSF_INFILE(dirIn);
    StatusInt st = SUCCESS;
    try
    {
        readProperties(root, f);
        std::vector<UInt8> buf;
        readStream(dir, "Header", buf, true);
        {
            Reader r("Header", buf);
            r.version();
            // Only a starting value: buildSlots raises nextId later if a record has an id at or
            // above it. The header therefore has to be read before the element streams.
            f->nextId = r.u64();
            f->defaultModel = ModelId(r.u32());
            f->threeDSeed = r.u8();
        }
        readStream(dir, "ModelIndex", buf, true);
        {
            Reader r("ModelIndex", buf);
            r.version();
            for (UInt32 n = r.u32(); n; --n)
            {
                ModelId id = ModelId(r.u32());
                std::wstring name = r.str();
                DgnModel* m = addModel(f, id, name, true);
                m->description = r.str();
                m->type = int(r.u32());
                m->isCell = r.u8();
                m->is3D = r.u8();
            }
        }
        // The Models stream has an entry for the dictionary, so the dictionary must exist before
        // that stream is read, or the lookup there would fail.
        if (!f->dictionary)
            addModel(f, DICTIONARY_MODELID, L"Dictionary", f->threeDSeed);
        readStream(dir, "Models", buf, true);
        {
            Reader r("Models", buf);
            r.version();
            for (UInt32 n = r.u32(); n; --n)
            {
                DgnModel* m = findModel(f, ModelId(r.u32()));
                // An unknown id cannot be skipped quietly here: the entry would have no model to
                // receive its settings, and the two streams contradict each other.
                if (!m)
                    throw std::runtime_error("stream \"Models\" names a model that the model index does not hold");
                readModel(r, *m);
            }
        }
        if (readStream(dir, "FileFormat", buf, false))
        {
            Reader r("FileFormat", buf);
            r.version();
            f->v7Format = r.u8();
            for (UInt32 n = r.u32(); n; --n)
            {
                DgnModel* m = findModel(f, ModelId(r.u32()));
                if (!m)
                    throw std::runtime_error("stream \"FileFormat\" names a model that the model index does not hold");
                m->cellType = int(r.u32());
            }
        }
        readStream(dir, "References", buf, true);
        {
            Reader r("References", buf);
            r.version();
            for (UInt32 n = r.u32(); n; --n)
            {
                DgnModel* m = findModel(f, ModelId(r.u32()));
                // The attachments are read even when the model is unknown and only then dropped,
                // since the reader has to get past them to reach the next model.
                for (UInt32 k = r.u32(); k; --k)
                {
                    RefAttachment a;
                    a.key = Int32(r.u32()), a.method = Int32(r.u32()), a.scale = r.dbl();
                    a.fileName = r.str(), a.logical = r.str(), a.modelName = r.str(), a.description = r.str();
                    if (m)
                        m->refs.push_back(a);
                }
            }
        }
        readStream(dir, "Levels", buf, true);
        {
            Reader r("Levels", buf);
            r.version();
            for (UInt32 n = r.u32(); n; --n)
            {
                LevelEntry e;
                e.id = r.u32(), e.code = r.u32();
                e.name = r.str(), e.description = r.str();
                e.color = r.u32(), e.style = Int32(r.u32()), e.weight = r.u32();
                UInt8 flags = r.u8();
                e.displayed = flags & 1, e.used = flags & 2;
                e.viewOff = r.u8();
                // A level whose id and code do not pass this check stops the load instead of
                // entering the table.
                if (!levelIsSound(e))
                    throw std::runtime_error("stream \"Levels\" holds the level id " + std::to_string(e.id) +
                                             " with the code " + std::to_string(e.code));
                f->levels.push_back(e);
            }
        }
        readStream(dir, "Colors", buf, true);
        {
            Reader r("Colors", buf);
            r.version();
            // The memcpy below goes round the Reader's own calls, so the length is checked, and p
            // moved on, by hand.
            r.need(sizeof f->colors);
            std::memcpy(f->colors, buf.data() + r.p, sizeof f->colors);
            r.p += sizeof f->colors;
            // A stream that ends right after the table has no extended colours, and its missing
            // count is taken as 0.
            for (UInt32 n = r.p < buf.size() ? r.u32() : 0; n; --n)
            {
                ExtendedColor e;
                for (UInt8& c : e.rgb)
                    c = r.u8();
                e.book = r.str();
                e.name = r.str();
                f->extColors.push_back(std::move(e));
            }
        }
        for (int t : kTables)
        {
            // Tables are optional on loading. On a miss buf still holds the previous stream, so
            // the continue is needed to keep that from being parsed again.
            if (!readStream(dir, tableStream(t), buf, false))
                continue;
            Reader r(tableStream(t), buf);
            r.version();
            for (UInt32 n = r.u32(); n; --n)
            {
                TableEntry e;
                e.id = r.u32();
                e.name = r.str();
                e.data = r.bytes();
                f->tables[t].push_back(std::move(e));
            }
        }
        if (readStream(dir, "ElementTemplates", buf, false))
        {
            std::string why;
            if (!readElementTemplateText(f, std::string(buf.begin(), buf.end()), &why))
                throw std::runtime_error("stream \"ElementTemplates\", " + why);
        }
        std::vector<DgnModel*> all;
        for (auto& m : f->models)
            all.push_back(m.get());
        all.push_back(f->dictionary.get());
        for (DgnModel* m : all)
        {
            std::string name = elementStreamName(m->id);
            // The bytes go straight into the model's arena without a Reader. buildSlots then
            // checks each record and makes the slots, parents and id index.
            readStream(dir, name.c_str(), m->arena, true);
            std::string why;
            if (!buildSlots(m, &why))
                throw std::runtime_error("stream \"" + name + "\", " + why);
        }
        readStream(dir, "XAttributes", buf, true);
        {
            Reader r("XAttributes", buf);
            r.version();
            for (UInt32 n = r.u32(); n; --n)
            {
                DgnModel* m = findModel(f, ModelId(r.u32()));
                for (UInt32 k = r.u32(); k; --k)
                {
                    ElementId id = r.u64();
                    // As with the references, attributes of an unknown model are read to keep the
                    // position right and then dropped.
                    for (UInt32 x = r.u32(); x; --x)
                    {
                        XAttr a;
                        a.major = UInt16(r.u32()), a.minor = UInt16(r.u32()), a.id = r.u32();
                        a.data = r.bytes();
                        if (m)
                            m->xattrs[id].push_back(std::move(a));
                    }
                }
            }
        }
        // A default model that does not exist is replaced by the first one in the file. With no
        // models at all the id stays as read.
        if (!findModel(f, f->defaultModel) && !f->models.empty())
            f->defaultModel = f->models.front()->id;
    }
    catch (const std::exception& e)
    {
        *error = e.what();
        st = MDLERR_BADFILE;
    }
    // Reached after success and after the catch alike, so both objects are released once on either
    // path.
    g_object_unref(dirIn);
    g_object_unref(root);
    return st;
}

} // namespace dgn

namespace hostTesting {

bool readCompoundStream(const std::wstring& file, const std::string& stream, std::vector<UInt8>& bytes)
{
    CompoundOpenFailure failure;
    std::string error;
    GsfInfile* root = openCompoundFile(hostUtil::nativePath(file), &failure, &error);
    if (!root)
        return false;
    GsfInput* at = GSF_INPUT(root);
    // Takes one path part per turn. For "Dgn-Md/Header" the first slash is at 6, so "Dgn-Md" is
    // opened and from becomes 7. The second turn finds no slash, uses the length 13, opens
    // "Header" and sets from to 14, which ends the loop.
    for (size_t from = 0; at && from <= stream.size();)
    {
        size_t slash = std::min(stream.find('/', from), stream.size());
        GsfInput* next = GSF_IS_INFILE(at) ? gsf_infile_child_by_name(GSF_INFILE(at), stream.substr(from, slash - from).c_str())
                                           : nullptr;
        // The parent is released only after the child has been fetched from it. A part that is not
        // found leaves at null and ends the walk.
        g_object_unref(at);
        at = next;
        from = slash + 1;
    }
    bool ok = at && !isStorage(at) && readAll(at, bytes);
    if (at)
        g_object_unref(at);
    return ok;
}

bool writeCompoundStream(const std::wstring& file, const std::string& stream, const std::vector<UInt8>& bytes)
{
    // Read only to learn that the stream exists. Without that test rewriteCompoundFile would add a
    // stream of that name instead of replacing one.
    std::vector<UInt8> old;
    return readCompoundStream(file, stream, old) &&
           rewriteCompoundFile(hostUtil::nativePath(file), {{stream, bytes}});
}

} // namespace hostTesting
