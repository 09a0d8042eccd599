/*
 * Checks rc4 against fixed cases of key, plaintext and hex ciphertext, both encrypting and
 * decrypting, and checks that an empty input gives an empty result.
 */
#include "platform/crypto/Rc4.h"

#include <gtest/gtest.h>

TEST(Rc4, KnownAnswers)
{
    struct Case {
        QByteArray key, plain, cipherHex;
    } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rc4(c.key, c.plain).toHex(), c.cipherHex) << c.key.toStdString();
        // The same call decrypts, because RC4 XORs one keystream onto whatever it is given.
        EXPECT_EQ(rc4(c.key, QByteArray::fromHex(c.cipherHex)), c.plain) << c.key.toStdString();
    }
    EXPECT_EQ(rc4("Key", ""), QByteArray());
}
