// Lines of the users file as the user manager writes them, with their check values.
#pragma once
#include <string>
#include "mathEncode.h"
#include "mdlTypes.h"

namespace usersfile {

// One profile as the user manager writes it.
struct Row
{
    // The tests fill a Row by position, as in {"bob", "Bob Hale", 0, 0, rights}, so reordering the
    // fields would silently shift their values.
    std::string login{}, fullName{};
    UInt32      passwordHash = 0, passwordLength = 0, rights = 0;
    std::string disciplines{}, reportDb{}, marker{}, watermark{}, tables{}, library{};
    std::string sigMarker{}, sigCell{}, sigLibrary{}, native{}, standards{};
};

inline std::string hashText(const std::string& text)
{
    return std::to_string(qxMath_encodeAString(text.c_str()));
}

// Values from 0x80000000 up come out negative: 0xFFFFFFFB is written as -5.
inline std::string signedText(UInt32 value)
{
    return std::to_string(Int32(value));
}

inline std::string signedHash(const std::string& text)
{
    return signedText(qxMath_encodeAString(text.c_str()));
}

// Fields 1 to 13 form the first piece and field 14 is its check value. Fields 15 to 17 are the
// signature piece, checked by 18. Field 19 is native, 20 the constant 0, 21 its check value and 22
// the standards.
inline std::string lineOf(const Row& r)
{
    std::string first = r.login + ";" + hashText(r.login) + ";" + r.fullName + ";" + hashText(r.fullName) + ";" +
                        signedText(r.passwordHash) + ";" + signedText(r.passwordLength) + ";" +
                        std::to_string(r.rights) + ";" + r.disciplines + ";" + r.reportDb + ";" + r.marker + ";" +
                        r.watermark + ";" + r.tables + ";" + r.library;
    std::string second = r.sigMarker + ";" + r.sigCell + ";" + r.sigLibrary;
    return first + ";" + signedHash(first) + ";" + second + ";" + signedHash(second) + ";" + r.native + ";0;" +
           signedHash("0") + ";" + r.standards;
}

} // namespace usersfile
