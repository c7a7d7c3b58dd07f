/* C-expression publication: records described once, published variables, and access
   strings such as "gSettings.dialog.conform.period.date1.iYear" or
   "gSettings.dialog.draft.dialog [ iDialogNum ].iMenuBar" resolved for reading and writing. */
#pragma once
#include <cstddef>
#include <type_traits>
#include "mdlTypes.h"

/* Basic types. */
#define CEXPR_TYPE_CHAR    1
#define CEXPR_TYPE_SHORT   2
#define CEXPR_TYPE_INT     3    /* 32-bit */
#define CEXPR_TYPE_INT64   4
#define CEXPR_TYPE_FLOAT   5
#define CEXPR_TYPE_DOUBLE  6
#define CEXPR_TYPE_UCHAR   7
#define CEXPR_TYPE_USHORT  8
#define CEXPR_TYPE_UINT    9
#define CEXPR_TYPE_UINT64  10
#define CEXPR_TYPE_WCHAR   11
#define CEXPR_TYPE_BOOL    12
#define CEXPR_TYPE_POINTER 13
#define CEXPR_TYPE_RECORD  20

/* Who may see a symbol set. */
#define VISIBILITY_DIALOG_BOX 1
#define VISIBILITY_CALCULATOR 2
#define VISIBILITY_DEBUGGER   4

/* Code pages of 8-bit text fields (arrays of char): the host's own, as mdlCnv converts, or
   a fixed one that the field's stored text keeps wherever it runs. */
#define CEXPR_CODEPAGE_HOST        0
#define CEXPR_CODEPAGE_WINDOWS1252 1252

/* One field of a record: C-expression type, offset, up to two array bounds (0: none),
   for a nested record its type name, and for 8-bit text its code page. */
struct CExprField
{
    const char* name;
    int         type;
    size_t      offset;
    int         dims[2];
    const char* recordName;
    int         codePage;
};
/* A record type as resource RTYPE_CExprType. */
struct CExprRecordType
{
    const char*       name;
    size_t            size;
    const CExprField* fields;
    int               numFields;
};

struct SymbolSet;

/* Values of expressions. Text fields (arrays of char or wchar_t) give their address. */
#define CEXPR_VALUE_LONG    1
#define CEXPR_VALUE_DOUBLE  2
#define CEXPR_VALUE_UINT64  3
#define CEXPR_VALUE_STRINGA 4   /* const char* */
#define CEXPR_VALUE_STRINGW 5   /* const wchar_t* */
#define CEXPR_VALUE_POINTER 6
struct CExprValue
{
    int type;
    union
    {
        long           valLong;
        double         valDouble;
        UInt64         valUInt64;
        const char*    valStringA;
        const wchar_t* valStringW;
        void*          valPointer;
    } val;
};
/* Where an expression names a variable: its address, basic type and, for a text field,
   its capacity in characters and (8-bit text) its code page. */
struct CExprResult
{
    void*  address;
    int    type;
    size_t count;
    int    codePage;
};

/* Status values of expressions. */
#define CEXPR_ERR_SYNTAX   (-750)
#define CEXPR_ERR_UNKNOWN  (-751)   /* no such variable or field */
#define CEXPR_ERR_INDEX    (-752)   /* index outside the array */
#define CEXPR_ERR_TYPE     (-753)   /* value does not fit the variable */

/* A new symbol set owned by the current application; null with mdlErrno set when the host
   cannot make one. */
SymbolSet* mdlCExpression_initializeSet(int visibility, int sizeHint, bool arrayCheck);
void       mdlCExpression_freeSet(SymbolSet* set);
/* Publishes a variable of a record type that the current application's resources
   describe. MDLERR_NOTFOUND for an unknown type name, MDLERR_BADARG for missing
   arguments or a name already published in the set. */
StatusInt  mdlDialog_publishComplexVariable(SymbolSet* set, const char* typeName, const char* name, void* address);
StatusInt  mdlDialog_publishBasicVariable(SymbolSet* set, int basicType, const char* name, void* address);
/* Evaluates an access string over the sets visible to symbolClass; result may be null. */
StatusInt  mdlCExpression_getValue(CExprValue* value, CExprResult* result, const char* expression, int symbolClass);
/* Stores a value (converted to the variable's type; texts are cut to the field). An 8-bit
   value (CEXPR_VALUE_STRINGA) is read in the code page of the 8-bit field it goes to, as
   getValue gives that field's bytes; into a wide field, in the host's code page. */
StatusInt  mdlCExpression_setValue(const CExprValue* value, const char* expression, int symbolClass);

/* ---- Describing a record once -------------------------------------------------------
   A record's field list is an X-macro of its members, X(Rec, member); the same list
   drives the type description below and whatever else needs every field (defaults,
   settings files):
       #define DATE_FIELDS(X, R) X(R, iYear) X(R, iMonth) X(R, iDay)
       CEXPR_RECORD_NAME(DateRec, "DATE_REC");
       CEXPR_RECORD_TYPE(DateRec, DATE_FIELDS)   // defines DateRec_cexprType
   A nested record needs its CEXPR_RECORD_NAME before the outer type is described. */
template <typename T> struct CExprRecordName;   /* specialised by CEXPR_RECORD_NAME */
#define CEXPR_RECORD_NAME(Rec, NAME) \
    template <> struct CExprRecordName<Rec> { static constexpr const char* name = NAME; }
/* The code page of a record's 8-bit text fields: the host's unless the record names its
   own, once, where the record is declared (before any description of it):
       CEXPR_RECORD_CODEPAGE(DateRec, CEXPR_CODEPAGE_WINDOWS1252); */
template <typename T> struct CExprRecordCodePage { static constexpr int value = CEXPR_CODEPAGE_HOST; };
#define CEXPR_RECORD_CODEPAGE(Rec, CP) \
    template <> struct CExprRecordCodePage<Rec> { static constexpr int value = (CP); }

namespace cexprDescribe {
template <typename T> constexpr int basicType()
{
    if constexpr (std::is_same_v<T, bool>) return CEXPR_TYPE_BOOL;
    else if constexpr (std::is_same_v<T, wchar_t>) return CEXPR_TYPE_WCHAR;
    else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char>) return CEXPR_TYPE_CHAR;
    else if constexpr (std::is_same_v<T, unsigned char>) return CEXPR_TYPE_UCHAR;
    else if constexpr (std::is_same_v<T, short>) return CEXPR_TYPE_SHORT;
    else if constexpr (std::is_same_v<T, unsigned short>) return CEXPR_TYPE_USHORT;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 4 && std::is_signed_v<T>) return CEXPR_TYPE_INT;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 4) return CEXPR_TYPE_UINT;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8 && std::is_signed_v<T>) return CEXPR_TYPE_INT64;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) return CEXPR_TYPE_UINT64;
    else if constexpr (std::is_enum_v<T>) return basicType<std::underlying_type_t<T>>();
    else if constexpr (std::is_same_v<T, float>) return CEXPR_TYPE_FLOAT;
    else if constexpr (std::is_same_v<T, double>) return CEXPR_TYPE_DOUBLE;
    else if constexpr (std::is_pointer_v<T>) return CEXPR_TYPE_POINTER;
    else return CEXPR_TYPE_RECORD;
}
template <typename T> constexpr const char* recordName()
{
    if constexpr (basicType<T>() == CEXPR_TYPE_RECORD) return CExprRecordName<T>::name;
    else return nullptr;
}
template <typename M> constexpr CExprField field(const char* name, size_t offset, int codePage)
{
    using E1 = std::remove_extent_t<M>;
    using E = std::remove_all_extents_t<M>;
    constexpr int rank = static_cast<int>(std::rank_v<M>);
    static_assert(rank <= 2, "at most two array bounds");
    constexpr bool text8 = rank >= 1 && (basicType<E>() == CEXPR_TYPE_CHAR || basicType<E>() == CEXPR_TYPE_UCHAR);
    CExprField f{name, basicType<E>(), offset, {0, 0}, recordName<E>(), text8 ? codePage : CEXPR_CODEPAGE_HOST};
    if constexpr (rank >= 1) f.dims[0] = static_cast<int>(std::extent_v<M, 0>);
    if constexpr (rank == 2) f.dims[1] = static_cast<int>(std::extent_v<E1, 0>);
    return f;
}
} // namespace cexprDescribe

#define CEXPR_FIELD(Rec, member) \
    cexprDescribe::field<decltype(Rec::member)>(#member, offsetof(Rec, member), CExprRecordCodePage<Rec>::value),
#define CEXPR_RECORD_TYPE(Rec, FIELDS)                                                       \
    static const CExprField Rec##_cexprFields[] = {FIELDS(CEXPR_FIELD, Rec)};                \
    const CExprRecordType Rec##_cexprType = {CExprRecordName<Rec>::name, sizeof(Rec), Rec##_cexprFields, \
                                             static_cast<int>(sizeof(Rec##_cexprFields) / sizeof(CExprField))};
