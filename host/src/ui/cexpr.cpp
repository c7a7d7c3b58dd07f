/* C-expression symbol sets and access strings: member access, indexes that are
   themselves expressions over published variables, and simple arithmetic. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>
#include "core/hostUtil.h"
#include "host/testing.h"
#include "mdlCExpr.h"
#include "mdlSystem.h"
#include "ui.h"

// Publishes applications' variables by name and evaluates C-like expression strings that read or
// write them. Parser turns a string into a CompiledExpr tree, eval resolves the tree to a Value
// that is either a number or a Place in memory, and describe turns that into the caller's result.
// A write first resolves the expression to an address and type, then stores through storeNumber or
// writeVariableText. All symbol sets sit in one shared list; sets and symbols remember the
// application that was current when they were made, so cexprForget can drop them.
struct SymbolSet
{
    int      visibility;
    MdlDesc* owner;
    struct Symbol
    {
        std::string            name;
        int                    type;
        // Null for a basic variable; otherwise it points into the publishing application's
        // resources.
        const CExprRecordType* record;
        // The publisher's own memory, read and written in place. It must stay valid until the
        // symbol is dropped.
        void*                  address;
        // The publisher, which may differ from the set's owner. Nested record types are looked up
        // in its resources.
        MdlDesc*               app;
    };
    std::vector<Symbol> symbols;
};

namespace {

// Callers hold raw pointers to sets, so each is allocated on its own and keeps its address while
// the list grows.
std::vector<std::unique_ptr<SymbolSet>>& sets()
{
    static std::vector<std::unique_ptr<SymbolSet>> s;
    return s;
}

// The element size used to step through arrays. The default covers the 64-bit integers and double;
// records use their own size instead.
size_t basicSize(int type)
{
    switch (type)
    {
    case CEXPR_TYPE_CHAR: case CEXPR_TYPE_UCHAR: case CEXPR_TYPE_BOOL: return 1;
    case CEXPR_TYPE_SHORT: case CEXPR_TYPE_USHORT: return 2;
    case CEXPR_TYPE_INT: case CEXPR_TYPE_UINT: case CEXPR_TYPE_FLOAT: return 4;
    case CEXPR_TYPE_WCHAR: return sizeof(wchar_t);
    case CEXPR_TYPE_POINTER: return sizeof(void*);
    default: return 8;
    }
}

/* The text of an 8-bit field's bytes in the field's code page (any but Windows-1252 is
   the host's). */
std::wstring decode8(const char* bytes, size_t n, int codePage)
{
    if (codePage != CEXPR_CODEPAGE_WINDOWS1252)
        return hostUtil::fromUtf8(std::string(bytes, n));
    std::wstring text;
    // The cast to unsigned char keeps bytes from 0x80 up from turning into negative codes.
    for (size_t i = 0; i < n; ++i)
        text += hostUtil::fromCp1252(static_cast<unsigned char>(bytes[i]));
    return text;
}

/* The text into an 8-bit field of room bytes, terminated, cut never inside a character. */
void encode8(char* field, size_t room, const std::wstring& text, int codePage)
{
    std::string bytes;
    if (codePage == CEXPR_CODEPAGE_WINDOWS1252)
        for (wchar_t c : text)
            bytes += static_cast<char>(hostUtil::toCp1252(c));
    else
        bytes = hostUtil::toUtf8(text);
    // One byte is kept for the terminator, so room must be at least 1; writeVariableText comes
    // here only with a non-zero count.
    size_t n = std::min(bytes.size(), room - 1);
    // Steps back while the first byte left out is a UTF-8 continuation byte. Example: é is C3 A9;
    // with room 2, n starts at 1, byte 1 is A9, so n drops to 0 and the field is left empty rather
    // than holding half a character.
    if (codePage != CEXPR_CODEPAGE_WINDOWS1252)
        while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(field, bytes.data(), n);
    field[n] = 0;
}

/* A place in memory that an expression names. */
struct Place
{
    UInt8*                 addr = nullptr;
    int                    type = 0;
    const CExprRecordType* record = nullptr;
    MdlDesc*               app = nullptr;
    // dims[0] bounds the next index to be applied and rank counts the indexes still missing; rank
    // 0 is a single value or record.
    int                    dims[2] = {0, 0};
    int                    rank = 0;
    int                    codePage = CEXPR_CODEPAGE_HOST;
};

// With isPlace set only place counts. Otherwise real says whether d or i holds the number.
struct Value
{
    bool   isPlace = false;
    Place  place;
    bool   real = false;
    Int64  i = 0;
    double d = 0;
};

} // namespace

namespace hostUi {

struct CompiledExpr
{
    // Variable and Member use name, and Number uses real, i and d. Member and Neg have their
    // operand in a; Index has the array in a and the index in b; the arithmetic nodes use both as
    // left and right operands.
    enum Op { Number, Variable, Member, Index, Add, Sub, Mul, Div, Neg } op;
    std::string name;
    bool        real = false;
    Int64       i = 0;
    double      d = 0;
    std::unique_ptr<CompiledExpr> a, b;
};

// Looks through the application's resource entries for a record type of exactly this name. The
// first match wins, and null means the type is not known.
const CExprRecordType* appRecordType(const MdlDesc* app, const char* name)
{
    if (!app || !app->resources || !name)
        return nullptr;
    for (int k = 0; k < app->resources->count; ++k)
    {
        const MdlResourceEntry& e = app->resources->entries[k];
        if (e.type == RTYPE_CExprType && e.data && std::strcmp(static_cast<const CExprRecordType*>(e.data)->name, name) == 0)
            return static_cast<const CExprRecordType*>(e.data);
    }
    return nullptr;
}

} // namespace hostUi

namespace {

using hostUi::CompiledExpr;
typedef std::unique_ptr<CompiledExpr> Expr;

// A recursive descent parser in which precedence comes from the call order: expr, term, unary,
// postfix, primary. Example: -a.b[1]*2 becomes Mul(Neg(Index(Member(a, b), 1)), 2). An error only
// sets failed and parsing runs on, so the tree means nothing until compileExpr has checked the
// flag.
struct Parser
{
    const char* p;
    bool        failed = false;

    void blanks() { while (*p == ' ' || *p == '\t') ++p; }
    bool eat(char c)
    {
        blanks();
        if (*p != c)
            return false;
        ++p;
        return true;
    }
    // Returns an empty string when no letter or underscore comes next; the callers treat that as a
    // syntax error.
    std::string ident()
    {
        blanks();
        std::string s;
        if (std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')
            while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')
                s += *p++;
        return s;
    }
    Expr make(CompiledExpr::Op op, Expr a = nullptr, Expr b = nullptr)
    {
        auto e = std::make_unique<CompiledExpr>();
        e->op = op;
        e->a = std::move(a);
        e->b = std::move(b);
        return e;
    }
    Expr primary()
    {
        blanks();
        if (eat('('))
        {
            Expr e = expr();
            if (!eat(')'))
                failed = true;
            return e;
        }
        if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')
        {
            char* end = nullptr;
            auto e = make(CompiledExpr::Number);
            const char* start = p;
            // Base 0 accepts C's prefixes, so 0x10 is 16 and 010 is 8. If the integer stops at a
            // point or an exponent, the text is read again from start as a double: 1.5, 1e3 and .5
            // all go that way, while in 0x1e the e is a hex digit.
            long long i = std::strtoll(start, &end, 0);
            if (*end == '.' || *end == 'e' || *end == 'E')
            {
                e->real = true;
                e->d = std::strtod(start, &end);
            }
            else
                e->i = i;
            p = end;
            return e;
        }
        std::string name = ident();
        if (name.empty())
        {
            failed = true;
            // A zero node stands in for the missing operand, so the callers still have a tree to
            // build on.
            return make(CompiledExpr::Number);
        }
        auto e = make(CompiledExpr::Variable);
        e->name = name;
        return e;
    }
    // Each suffix wraps what has been read so far, so suffixes apply from left to right: a.b[2]
    // becomes Index(Member(a, b), 2).
    Expr postfix()
    {
        Expr e = primary();
        for (;;)
        {
            if (eat('.'))
            {
                std::string name = ident();
                if (name.empty())
                    failed = true;
                e = make(CompiledExpr::Member, std::move(e));
                e->name = name;
            }
            else if (eat('['))
            {
                // The index is a whole expression of its own, so rows[i+1] works.
                Expr index = expr();
                if (!eat(']'))
                    failed = true;
                e = make(CompiledExpr::Index, std::move(e), std::move(index));
            }
            else
                return e;
        }
    }
    // Suffixes bind tighter than the sign, so -a[0] negates the element. Signs may be repeated:
    // --3 is 3.
    Expr unary()
    {
        if (eat('-'))
            return make(CompiledExpr::Neg, unary());
        return postfix();
    }
    Expr term()
    {
        Expr e = unary();
        for (;;)
        {
            if (eat('*'))
                e = make(CompiledExpr::Mul, std::move(e), unary());
            else if (eat('/'))
                e = make(CompiledExpr::Div, std::move(e), unary());
            else
                return e;
        }
    }
    Expr expr()
    {
        Expr e = term();
        // Looping rather than recursing on the right groups from the left: 8-3-2 is (8-3)-2, which
        // is 3. Operands come from term, so 2+3*4 is 14.
        for (;;)
        {
            if (eat('+'))
                e = make(CompiledExpr::Add, std::move(e), term());
            else if (eat('-'))
                e = make(CompiledExpr::Sub, std::move(e), term());
            else
                return e;
        }
    }
};

Place placeOf(const SymbolSet::Symbol& s)
{
    Place p;
    p.addr = static_cast<UInt8*>(s.address);
    p.type = s.type;
    p.record = s.record;
    p.app = s.app;
    return p;
}

// Goes through the sets from newest to oldest, so a name in a later set hides the same name in an
// earlier one. One shared visibility bit is enough for a set to count, and a symbolClass of 0
// takes them all.
const SymbolSet::Symbol* findSymbol(const std::string& name, int symbolClass)
{
    auto& all = sets();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (((*it)->visibility & symbolClass) || symbolClass == 0)
            for (const auto& s : (*it)->symbols)
                if (s.name == name)
                    return &s;
    return nullptr;
}

// Loads a place's current contents as a number; a value that is one already passes through.
// Arrays, records and pointers give CEXPR_ERR_TYPE. The result is built in r and copied last, so v
// and out may be the same object, as they are in eval's calls.
StatusInt number(const Value& v, Value* out)
{
    if (!v.isPlace)
    {
        *out = v;
        return SUCCESS;
    }
    const Place& p = v.place;
    if (p.rank != 0)
        return CEXPR_ERR_TYPE;
    Value r;
    switch (p.type)
    {
    // Read as signed on any platform, so a byte of 0xFF is -1.
    case CEXPR_TYPE_CHAR: r.i = *reinterpret_cast<const signed char*>(p.addr); break;
    case CEXPR_TYPE_UCHAR: r.i = *p.addr; break;
    case CEXPR_TYPE_BOOL: r.i = *p.addr ? 1 : 0; break;
    // memcpy is used because a field's offset need not suit its type's alignment.
    case CEXPR_TYPE_SHORT: { Int16 x; std::memcpy(&x, p.addr, 2); r.i = x; break; }
    case CEXPR_TYPE_USHORT: { UInt16 x; std::memcpy(&x, p.addr, 2); r.i = x; break; }
    case CEXPR_TYPE_INT: { Int32 x; std::memcpy(&x, p.addr, 4); r.i = x; break; }
    case CEXPR_TYPE_UINT: { UInt32 x; std::memcpy(&x, p.addr, 4); r.i = x; break; }
    case CEXPR_TYPE_WCHAR: { wchar_t x; std::memcpy(&x, p.addr, sizeof x); r.i = x; break; }
    // An unsigned value is carried as the same 64 bits in the signed i; describe fetches it from
    // memory itself when the caller wants the value.
    case CEXPR_TYPE_INT64: case CEXPR_TYPE_UINT64: std::memcpy(&r.i, p.addr, 8); break;
    case CEXPR_TYPE_FLOAT: { float x; std::memcpy(&x, p.addr, 4); r.real = true; r.d = x; break; }
    case CEXPR_TYPE_DOUBLE: r.real = true; std::memcpy(&r.d, p.addr, 8); break;
    default: return CEXPR_ERR_TYPE;
    }
    *out = r;
    return SUCCESS;
}

// Walks the tree and returns the first non-zero status. Variables, members and elements stay
// places, so they can still be indexed or written to; arithmetic turns its operands into plain
// numbers.
StatusInt eval(const CompiledExpr* e, Value* out)
{
    switch (e->op)
    {
    case CompiledExpr::Number:
        out->isPlace = false;
        out->real = e->real;
        out->i = e->i;
        out->d = e->d;
        return SUCCESS;
    case CompiledExpr::Variable:
    {
        const SymbolSet::Symbol* s = findSymbol(e->name, VISIBILITY_DIALOG_BOX | VISIBILITY_CALCULATOR | VISIBILITY_DEBUGGER);
        if (!s)
            return CEXPR_ERR_UNKNOWN;
        out->isPlace = true;
        out->place = placeOf(*s);
        return SUCCESS;
    }
    case CompiledExpr::Member:
    {
        Value base;
        if (StatusInt st = eval(e->a.get(), &base))
            return st;
        // An array of records has to be indexed before a member is taken: rows[0].x resolves,
        // rows.x does not.
        if (!base.isPlace || base.place.rank != 0 || !base.place.record)
            return CEXPR_ERR_UNKNOWN;
        const CExprRecordType* rec = base.place.record;
        for (int k = 0; k < rec->numFields; ++k)
        {
            const CExprField& f = rec->fields[k];
            if (e->name != f.name)
                continue;
            Place p;
            p.addr = base.place.addr + f.offset;
            p.type = f.type;
            // The application is handed down so that records nested deeper are looked up in the
            // same resources.
            p.app = base.place.app;
            p.record = f.type == CEXPR_TYPE_RECORD ? hostUi::appRecordType(p.app, f.recordName) : nullptr;
            // Without its record type a nested record has neither size nor fields, so it is
            // refused here.
            if (f.type == CEXPR_TYPE_RECORD && !p.record)
                return CEXPR_ERR_UNKNOWN;
            p.dims[0] = f.dims[0];
            p.dims[1] = f.dims[1];
            // Dimensions {4, 0} give rank 1 and {3, 4} give rank 2; a first dimension of 0 is a
            // single value.
            p.rank = f.dims[0] ? (f.dims[1] ? 2 : 1) : 0;
            p.codePage = f.codePage;
            out->isPlace = true;
            out->place = p;
            return SUCCESS;
        }
        return CEXPR_ERR_UNKNOWN;
    }
    case CompiledExpr::Index:
    {
        Value base, index;
        if (StatusInt st = eval(e->a.get(), &base))
            return st;
        if (StatusInt st = eval(e->b.get(), &index))
            return st;
        if (StatusInt st = number(index, &index))
            return st;
        if (!base.isPlace || base.place.rank == 0)
            return CEXPR_ERR_TYPE;
        // A real index is cut toward zero, so 1.9 picks element 1.
        Int64 i = index.real ? static_cast<Int64>(index.d) : index.i;
        Place p = base.place;
        // Checked before the address is moved, so an index can't leave its dimension.
        if (i < 0 || i >= p.dims[0])
            return CEXPR_ERR_INDEX;
        size_t element = p.record ? p.record->size : basicSize(p.type);
        // One step of the first index passes a whole row. Example with 4-byte ints and dims {3,
        // 4}: index 2 moves 2 * 16 = 32 bytes and leaves dims {4, 0} with rank 1; a further index
        // 3 moves 12 more, to byte 44.
        if (p.rank == 2)
            element *= static_cast<size_t>(p.dims[1]);
        p.addr += element * static_cast<size_t>(i);
        p.dims[0] = p.dims[1];
        p.dims[1] = 0;
        --p.rank;
        out->isPlace = true;
        out->place = p;
        return SUCCESS;
    }
    case CompiledExpr::Neg:
    {
        Value a;
        if (StatusInt st = eval(e->a.get(), &a); st || (st = number(a, &a)))
            return st;
        // Both forms are negated; real still says which one counts.
        a.i = -a.i;
        a.d = -a.d;
        *out = a;
        return SUCCESS;
    }
    default:
    {
        Value a, b;
        StatusInt st = eval(e->a.get(), &a);
        if (!st) st = number(a, &a);
        if (!st) st = eval(e->b.get(), &b);
        if (!st) st = number(b, &b);
        if (st)
            return st;
        Value r;
        // One real operand makes the result real: 7/2 is 3, 7/2.0 is 3.5. Both forms are computed
        // and the reader picks by this flag.
        r.real = a.real || b.real;
        double x = a.real ? a.d : static_cast<double>(a.i), y = b.real ? b.d : static_cast<double>(b.i);
        switch (e->op)
        {
        case CompiledExpr::Add: r.d = x + y; r.i = a.i + b.i; break;
        case CompiledExpr::Sub: r.d = x - y; r.i = a.i - b.i; break;
        case CompiledExpr::Mul: r.d = x * y; r.i = a.i * b.i; break;
        default:
            // Only integer division by zero is an error; a real one follows floating-point rules.
            if (!r.real && b.i == 0)
                return CEXPR_ERR_TYPE;
            r.d = x / y;
            // A real divisor such as 2.0 has i at 0, so the integer form must be guarded even
            // though it goes unused.
            r.i = b.i ? a.i / b.i : 0;
            break;
        }
        *out = r;
        return SUCCESS;
    }
    }
}

/* The result and value of an evaluated expression. */
StatusInt describe(const Value& v, CExprValue* value, CExprResult* result)
{
    if (v.isPlace)
    {
        const Place& p = v.place;
        // Only a one-dimensional character array is text; a two-dimensional one becomes text after
        // one index.
        bool text = p.rank == 1 && (p.type == CEXPR_TYPE_CHAR || p.type == CEXPR_TYPE_UCHAR || p.type == CEXPR_TYPE_WCHAR);
        // Filled before the type checks below, so it may be set even when CEXPR_ERR_TYPE is
        // returned. A non-zero count marks text and gives its room in characters; the read and
        // write functions rely on that.
        if (result)
            *result = CExprResult{p.addr, p.record ? CEXPR_TYPE_RECORD : p.type, text ? static_cast<size_t>(p.dims[0]) : 0,
                                  text && p.type != CEXPR_TYPE_WCHAR ? p.codePage : CEXPR_CODEPAGE_HOST};
        if (text)
        {
            if (value)
            {
                if (p.type == CEXPR_TYPE_WCHAR)
                {
                    value->type = CEXPR_VALUE_STRINGW;
                    // The pointer leads into the variable itself, not to a copy, so later writes
                    // show through it.
                    value->val.valStringW = reinterpret_cast<const wchar_t*>(p.addr);
                }
                else
                {
                    value->type = CEXPR_VALUE_STRINGA;
                    value->val.valStringA = reinterpret_cast<const char*>(p.addr);
                }
            }
            return SUCCESS;
        }
        if (p.rank != 0 || p.record)
            return CEXPR_ERR_TYPE;
        // number() refuses pointers, so they are finished here.
        if (p.type == CEXPR_TYPE_POINTER)
        {
            if (value)
            {
                value->type = CEXPR_VALUE_POINTER;
                std::memcpy(&value->val.valPointer, p.addr, sizeof(void*));
            }
            return SUCCESS;
        }
        // Handled apart so that values above the signed 64-bit range arrive unchanged.
        if (p.type == CEXPR_TYPE_UINT64 && value)
        {
            value->type = CEXPR_VALUE_UINT64;
            std::memcpy(&value->val.valUInt64, p.addr, 8);
            return SUCCESS;
        }
    }
    else if (result)
        *result = CExprResult{nullptr, v.real ? CEXPR_TYPE_DOUBLE : CEXPR_TYPE_INT64, 0, CEXPR_CODEPAGE_HOST};
    Value n;
    if (StatusInt st = number(v, &n))
        return st;
    if (value)
    {
        if (n.real)
        {
            value->type = CEXPR_VALUE_DOUBLE;
            value->val.valDouble = n.d;
        }
        else
        {
            value->type = CEXPR_VALUE_LONG;
            value->val.valLong = static_cast<long>(n.i);
        }
    }
    return SUCCESS;
}

// Writes exactly as many bytes as T has, so the cast at the call decides the width; the address
// need not be aligned.
template <typename T> void put(UInt8* addr, T v) { std::memcpy(addr, &v, sizeof v); }

StatusInt storeNumber(const CExprResult& var, bool real, Int64 i, double d)
{
    // A computed result such as a + 1 has no address, and a text array has a count; neither can
    // take a number.
    if (!var.address || var.count)
        return CEXPR_ERR_TYPE;
    auto* a = static_cast<UInt8*>(var.address);
    // For integer targets a real is rounded to the nearest, halves away from zero: 2.5 stores 3
    // and -2.5 stores -3.
    Int64 n = real ? static_cast<Int64>(std::llround(d)) : i;
    switch (var.type)
    {
    case CEXPR_TYPE_CHAR: case CEXPR_TYPE_UCHAR: *a = static_cast<UInt8>(n); break;
    // Compared with 0 rather than cut to a byte, so 256 stores 1.
    case CEXPR_TYPE_BOOL: *a = n != 0; break;
    // Signed and unsigned share a case because the stored bits are the same: 65535 goes through
    // Int16 as -1 and lands as FFFF.
    case CEXPR_TYPE_SHORT: case CEXPR_TYPE_USHORT: put(a, static_cast<Int16>(n)); break;
    case CEXPR_TYPE_INT: case CEXPR_TYPE_UINT: put(a, static_cast<Int32>(n)); break;
    case CEXPR_TYPE_WCHAR: put(a, static_cast<wchar_t>(n)); break;
    case CEXPR_TYPE_INT64: case CEXPR_TYPE_UINT64: put(a, n); break;
    case CEXPR_TYPE_FLOAT: put(a, static_cast<float>(real ? d : static_cast<double>(i))); break;
    case CEXPR_TYPE_DOUBLE: put(a, real ? d : static_cast<double>(i)); break;
    default: return CEXPR_ERR_TYPE;
    }
    return SUCCESS;
}

} // namespace

/* ---- host names ------------------------------------------------------------------- */

namespace {
int gSetFailure;   /* the error number the next sets fail with, 0 none */
}

namespace hostTesting {
void failSymbolSets(int errorNumber)
{
    // Stays in force for later mdlCExpression_initializeSet calls until set back to 0.
    gSetFailure = errorNumber;
}
} // namespace hostTesting

SymbolSet* mdlCExpression_initializeSet(int visibility, int sizeHint, bool arrayCheck)
{
    (void)sizeHint;
    (void)arrayCheck;   /* indexes are always checked */
    if (gSetFailure)
    {
        mdlErrno = gSetFailure;
        return nullptr;
    }
    auto set = std::make_unique<SymbolSet>();
    set->visibility = visibility;
    set->owner = hostUi::current();
    sets().push_back(std::move(set));
    // The list owns the set; the caller's pointer is good until mdlCExpression_freeSet or until
    // the owner is forgotten.
    return sets().back().get();
}

void mdlCExpression_freeSet(SymbolSet* set)
{
    // Pointers are only compared, so null or an already freed set matches nothing and does no
    // harm.
    std::erase_if(sets(), [set](const auto& s) { return s.get() == set; });
}

static StatusInt publish(SymbolSet* set, const char* name, int type, const CExprRecordType* record, void* address)
{
    if (!set || !name || !*name || !address)
        return MDLERR_BADARG;
    // Names are unique within one set; the same name in another set is allowed and findSymbol
    // decides between them.
    for (const auto& s : set->symbols)
        if (s.name == name)
            return MDLERR_BADARG;
    set->symbols.push_back({name, type, record, address, hostUi::current()});
    return SUCCESS;
}

StatusInt mdlDialog_publishComplexVariable(SymbolSet* set, const char* typeName, const char* name, void* address)
{
    // The type has to be among the current application's resources at the time of publishing.
    const CExprRecordType* record = hostUi::appRecordType(hostUi::current(), typeName);
    if (!record)
        return MDLERR_NOTFOUND;
    return publish(set, name, CEXPR_TYPE_RECORD, record, address);
}

StatusInt mdlDialog_publishBasicVariable(SymbolSet* set, int basicType, const char* name, void* address)
{
    if (basicType < CEXPR_TYPE_CHAR || basicType > CEXPR_TYPE_POINTER)
        return MDLERR_BADARG;
    return publish(set, name, basicType, nullptr, address);
}

// Compiles, evaluates and describes in one go; the tree lives for this call only and is freed
// whether or not evaluation succeeds.
StatusInt mdlCExpression_getValue(CExprValue* value, CExprResult* result, const char* expression, int symbolClass)
{
    (void)symbolClass;
    StatusInt status;
    hostUi::CompiledExpr* e = hostUi::compileExpr(expression, &status);
    if (!e)
        return status;
    Value v;
    status = eval(e, &v);
    if (!status)
        status = describe(v, value, result);
    hostUi::freeExpr(e);
    return status;
}

StatusInt mdlCExpression_setValue(const CExprValue* value, const char* expression, int symbolClass)
{
    if (!value)
        return MDLERR_BADARG;
    CExprResult var;
    // Asks only for the result, which gives the address, type and room to write to.
    if (StatusInt st = mdlCExpression_getValue(nullptr, &var, expression, symbolClass))
        return st;
    switch (value->type)
    {
    case CEXPR_VALUE_LONG: return storeNumber(var, false, value->val.valLong, 0);
    case CEXPR_VALUE_UINT64: return storeNumber(var, false, static_cast<Int64>(value->val.valUInt64), 0);
    case CEXPR_VALUE_DOUBLE: return storeNumber(var, true, 0, value->val.valDouble);
    case CEXPR_VALUE_STRINGA:
        // writeVariableText would parse a string into a numeric variable, so strings are limited
        // to text arrays here.
        if (!var.count)
            return CEXPR_ERR_TYPE;
    {
        // The bytes are taken to be in the field's own code page, and a null string is written as
        // an empty one.
        const char* bytes = value->val.valStringA ? value->val.valStringA : "";
        return hostUi::writeVariableText(var, decode8(bytes, std::strlen(bytes), var.codePage), nullptr);
    }
    case CEXPR_VALUE_STRINGW:
        if (!var.count)
            return CEXPR_ERR_TYPE;
        return hostUi::writeVariableText(var, value->val.valStringW ? value->val.valStringW : L"", nullptr);
    default: return CEXPR_ERR_TYPE;
    }
}

namespace hostUi {

// On success the caller owns the tree and must pass it to freeExpr; on failure the partial tree is
// freed here and null is returned.
CompiledExpr* compileExpr(const char* expression, StatusInt* status)
{
    if (!expression)
    {
        *status = MDLERR_BADARG;
        return nullptr;
    }
    Parser parser{expression};
    Expr e = parser.expr();
    parser.blanks();
    // Anything left after a complete expression is a syntax error, so "a b" fails although a
    // parses.
    if (parser.failed || *parser.p)
    {
        *status = CEXPR_ERR_SYNTAX;
        return nullptr;
    }
    *status = SUCCESS;
    return e.release();
}

void freeExpr(CompiledExpr* expr) { delete expr; }

// Names and indexes are resolved afresh at each call, so one compiled tree follows changes to the
// variables and to the published sets.
StatusInt evalExpr(const CompiledExpr* expr, CExprResult* result)
{
    Value v;
    if (StatusInt st = eval(expr, &v))
        return st;
    return describe(v, nullptr, result);
}

std::wstring formatDouble(double value)
{
    wchar_t buf[64];
    // Fifteen significant digits hide binary rounding: 0.1 prints as 0.1 and 0.1 + 0.2 as 0.3.
    swprintf(buf, 64, L"%.15g", value);
    return buf;
}

StatusInt readVariableText(std::wstring* text, const CExprResult& var)
{
    if (!var.address)
        return CEXPR_ERR_TYPE;
    if (var.count)
    {
        // Reading stops at the terminator or at count, so a completely filled array is not read
        // past its end.
        if (var.type == CEXPR_TYPE_WCHAR)
            text->assign(static_cast<const wchar_t*>(var.address), wcsnlen(static_cast<const wchar_t*>(var.address), var.count));
        else
        {
            const char* bytes = static_cast<const char*>(var.address);
            *text = decode8(bytes, strnlen(bytes, var.count), var.codePage);
        }
        return SUCCESS;
    }
    // The result is turned back into a single place so that number() can do the loading; types it
    // refuses leave text untouched.
    Value v;
    v.isPlace = true;
    v.place.addr = static_cast<UInt8*>(var.address);
    v.place.type = var.type;
    if (StatusInt st = number(v, &v))
        return st;
    *text = v.real ? formatDouble(v.d) : std::to_wstring(v.i);
    return SUCCESS;
}

StatusInt writeVariableText(const CExprResult& var, const std::wstring& text, bool* changed)
{
    // The old text is kept for the comparison at the end. What is compared is what was stored, not
    // what was typed: 0x10 written over 16 is no change.
    std::wstring before;
    readVariableText(&before, var);
    if (var.count)
    {
        if (var.type == CEXPR_TYPE_WCHAR)
            hostUtil::copyOut(static_cast<wchar_t*>(var.address), var.count, text);
        else
            encode8(static_cast<char*>(var.address), var.count, text, var.codePage);
    }
    else
    {
        std::string t = hostUtil::toUtf8(hostUtil::trim(text));
        char* end = nullptr;
        bool real = var.type == CEXPR_TYPE_DOUBLE || var.type == CEXPR_TYPE_FLOAT;
        Int64 i = 0;
        double d = 0;
        if (real)
            d = std::strtod(t.c_str(), &end);
        else
            i = std::strtoll(t.c_str(), &end, 0);
        // The whole trimmed text must be a number. "12abc" is refused, and so is "2.5" for an
        // integer variable, since strtoll stops at the point.
        if (t.empty() || *end)
            return CEXPR_ERR_TYPE;
        if (StatusInt st = storeNumber(var, real, i, d))
            return st;
    }
    if (changed)
    {
        std::wstring after;
        readVariableText(&after, var);
        *changed = after != before;
    }
    return SUCCESS;
}

void cexprForget(MdlDesc* app)
{
    // The application's own sets go first, then the symbols it published in the sets of others,
    // because both refer to its memory and resources.
    std::erase_if(sets(), [app](const auto& s) { return s->owner == app; });
    for (auto& s : sets())
        std::erase_if(s->symbols, [app](const SymbolSet::Symbol& sym) { return sym.app == app; });
}

} // namespace hostUi

namespace hostTesting {

StatusInt readAccessString(std::wstring* value, const char* expression)
{
    CExprResult var;
    if (StatusInt st = mdlCExpression_getValue(nullptr, &var, expression, VISIBILITY_DIALOG_BOX))
        return st;
    return hostUi::readVariableText(value, var);
}

StatusInt writeAccessString(const char* expression, const std::wstring& value)
{
    CExprResult var;
    if (StatusInt st = mdlCExpression_getValue(nullptr, &var, expression, VISIBILITY_DIALOG_BOX))
        return st;
    // Text is parsed for a numeric variable here, unlike a string passed to
    // mdlCExpression_setValue.
    return hostUi::writeVariableText(var, value, nullptr);
}

} // namespace hostTesting
