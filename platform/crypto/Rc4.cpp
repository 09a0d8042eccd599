/*
 * Builds RC4's 256-entry permutation from the key, then XORs each data byte with the next
 * keystream byte drawn from it.
 */
#include "platform/crypto/Rc4.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

QByteArray rc4(const QByteArray& key, const QByteArray& data)
{
    if (key.isEmpty())
        return data;
    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    // Only the first 256 key bytes count; a shorter key repeats, so a 3-byte key feeds bytes 0, 1,
    // 2, 0, 1, ...
    const int keyLength = int(std::min<qsizetype>(key.size(), 256));
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = std::uint8_t(j + s[i] + std::uint8_t(key[i % keyLength]));
        std::swap(s[i], s[j]);
    }
    QByteArray out = data;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (char& c : out) {
        a = std::uint8_t(a + 1);
        b = std::uint8_t(b + s[a]);
        std::swap(s[a], s[b]);
        // The uint8_t casts make every index sum wrap modulo 256.
        c = char(std::uint8_t(c) ^ s[std::uint8_t(s[a] + s[b])]);
    }
    // Wipe the key state; volatile keeps the stores.
    volatile std::uint8_t* wipe = s.data();
    for (std::size_t i = 0; i < s.size(); ++i)
        wipe[i] = 0;
    return out;
}
