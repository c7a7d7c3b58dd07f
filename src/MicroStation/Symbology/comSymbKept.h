/* Answers a comparison keeps while its key (comSymbMatch_getKeepingKey or a lookup round)
   stays the same, found by a number and two record fields without copying them: a list's
   candidates ask again and again for the same few names. */
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

/* A field's text up to its terminator, and its hash; made by comSymbKept_field alone (or
   empty): the field's word that holds the text's end is read whole. */
struct ComSymbKeptText
{
    std::string_view text;
    std::uint64_t    hash = 0;
};

inline std::uint64_t comSymbKept_step(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    return h ^ h >> 32;
}

/* Read a word at a time, finding the terminator and hashing in one pass: the texts are
   names of a few characters, for which a length and a library hash cost more than the
   lookup they serve. */
template <size_t N> ComSymbKeptText comSymbKept_field(const char (&field)[N])
{
    static_assert(N % 8 == 0 && std::endian::native == std::endian::little);
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t at = 0; at < N; at += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, field + at, 8);
        /* the lowest zero byte's top bit is exact (the bits above it may not be) */
        const std::uint64_t zero = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
        if (zero)
        {
            const int bytes = std::countr_zero(zero) / 8;
            word = bytes ? word & (~0ull >> (64 - 8 * bytes)) : 0;
            return {std::string_view(field, at + size_t(bytes)), comSymbKept_step(h, word ^ (at + size_t(bytes)))};
        }
        h = comSymbKept_step(h, word);
    }
    return {std::string_view(field, N), comSymbKept_step(h, N)};
}

struct ComSymbKeptView
{
    std::uintptr_t  number;
    ComSymbKeptText first, second;
};

/* A kept view: its texts zero-padded to whole words (their own sizes beside), so that a
   view's text, read from its record field a word at a time, compares with them word for
   word. */
struct ComSymbKeptKey
{
    std::uintptr_t number;
    std::string    first, second;
    size_t         firstSize, secondSize;
    size_t         hash;
};

inline std::string comSymbKept_padded(std::string_view text)
{
    std::string padded(text);
    padded.resize((text.size() + 7) & ~size_t(7), '\0');
    return padded;
}

struct ComSymbKeptHash
{
    using is_transparent = void;
    size_t operator()(const ComSymbKeptView& v) const noexcept
    {
        return size_t(comSymbKept_step(v.first.hash * 31 + v.second.hash, v.number));
    }
    size_t operator()(const ComSymbKeptKey& k) const noexcept { return k.hash; }
};

/* A kept text (padded, of size bytes) equals a view's, a word at a time: too short a compare
   for a library call. The view's last word is read whole from its field (comSymbKept_field:
   fields of whole words), the bytes past the text masked off. */
inline bool comSymbKept_same(const std::string& kept, size_t size, std::string_view text)
{
    if (size != text.size())
        return false;
    const char* p = kept.data();
    const char* q = text.data();
    size_t      n = size;
    for (; n >= 8; p += 8, q += 8, n -= 8)
    {
        std::uint64_t x, y;
        std::memcpy(&x, p, 8);
        std::memcpy(&y, q, 8);
        if (x != y)
            return false;
    }
    if (!n)
        return true;
    std::uint64_t x, y;
    std::memcpy(&x, p, 8);
    std::memcpy(&y, q, 8);
    return ((x ^ y) & (~0ull >> (64 - 8 * n))) == 0;
}

struct ComSymbKeptEqual
{
    using is_transparent = void;
    static bool same(const ComSymbKeptKey& k, const ComSymbKeptView& v)
    {
        return k.hash == ComSymbKeptHash{}(v) && k.number == v.number &&
               comSymbKept_same(k.first, k.firstSize, v.first.text) &&
               comSymbKept_same(k.second, k.secondSize, v.second.text);
    }
    bool operator()(const ComSymbKeptView& v, const ComSymbKeptKey& k) const { return same(k, v); }
    bool operator()(const ComSymbKeptKey& k, const ComSymbKeptView& v) const { return same(k, v); }
    bool operator()(const ComSymbKeptKey& a, const ComSymbKeptKey& b) const
    {
        return a.number == b.number && a.firstSize == b.firstSize && a.secondSize == b.secondSize &&
               a.first == b.first && a.second == b.second;
    }
};

template <class Value> class ComSymbKeptAnswers
{
public:
    /* Drops what was kept under another key; false when key is 0 (nothing is kept now,
       and what was stays for its key). */
    bool keepFor(unsigned long long key)
    {
        if (!key)
            return false;
        if (key != keptFor)
        {
            answers.clear();
            keptFor = key;
        }
        return true;
    }
    /* For answers that depend on the asked texts alone: keeps them whatever list or scope
       asks, while keying is on (key not 0), dropping them all once they number most. False
       when key is 0. */
    bool keepAcross(unsigned long long key, size_t most)
    {
        if (!key)
            return false;
        if (answers.size() >= most)
            answers.clear();
        keptFor = 0;
        return true;
    }
    /* null when nothing is kept for the view; valid until the key changes */
    Value* find(const ComSymbKeptView& v)
    {
        auto it = answers.find(v);
        return it == answers.end() ? nullptr : &it->second;
    }
    Value& add(const ComSymbKeptView& v, Value value)
    {
        ComSymbKeptKey key{v.number,          comSymbKept_padded(v.first.text), comSymbKept_padded(v.second.text),
                           v.first.text.size(), v.second.text.size(),            ComSymbKeptHash{}(v)};
        return answers.emplace(std::move(key), std::move(value)).first->second;
    }

private:
    std::unordered_map<ComSymbKeptKey, Value, ComSymbKeptHash, ComSymbKeptEqual> answers;
    unsigned long long keptFor = 0;
};
