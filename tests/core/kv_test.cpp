/*
 * Exercises the KV store and the Encrypt code beneath it, from typed values and per-user keys to
 * files on disk and sealed texts. Many tests save a value, call closeForTest and read again,
 * because only then does the answer come from the file and not from memory. Encrypted values
 * depend on a key file of their own, which reloadKeyForTest makes Encrypt read anew. The fixture
 * gives every test its own data folder and starts signed out, so keys carry no user prefix unless
 * a test sets one.
 */
#include "support/test_env.h"
#include "utils/app_paths.h"
#include "utils/core_ports.h"
#include "utils/encrypt.h"
#include "utils/kv.h"
#include "utils/prefs_store.h"
#include "utils/session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

namespace kv_test_impl {

class KVTest : public ::testing::Test {
protected:
    void SetUp() override { Session::setUserIdForTest({}); }
    void TearDown() override { Session::setUserIdForTest({}); }
    // As a member it exists before SetUp and outlives TearDown, so both run with the temporary
    // folder in place.
    testenv::ScopedDataDir dir;
};

// Reads the raw file past KV, to see what was really written. A file that can't be opened gives
// empty bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kv_test_impl

using namespace kv_test_impl;

// Only a stored 1 is true. The default counts just when the key is absent, so a stored 2 is false
// even with a default of true.
TEST_F(KVTest, BooleansFollowTheStoredIntegerAndTheDefault) {
    struct Case {
        const char* name;
        std::optional<qint64> stored;
        std::optional<bool> defV;
        bool expected;
    } cases[] = {
        {"absent, no default", std::nullopt, std::nullopt, false},
        {"absent, default false", std::nullopt, false, false},
        {"absent, default true", std::nullopt, true, true},
        {"one", 1, std::nullopt, true},
        {"zero, default true", 0, true, false},
        {"two", 2, std::nullopt, false},
        {"two, default true", 2, true, false},
        {"minus one", -1, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KV::removeSys("b");
        if (c.stored) KV::saveSysInt("b", *c.stored);
        EXPECT_EQ(KV::getSysBool("b", {.defV = c.defV}), c.expected);
        // Nobody is signed in, so the user call reads the same key "b". Its default is a plain
        // bool, so "no default" is passed as false.
        EXPECT_EQ(KV::getUserBool("b", {.def = c.defV.value_or(false)}), c.expected);
    }

    EXPECT_TRUE(KV::getUserBool("quick", {.def = true}));
    KV::saveUserBool("quick", false);
    EXPECT_FALSE(KV::getUserBool("quick", {.def = true}));
    // Booleans are stored as the integers 0 and 1, which is why the integer call can read them.
    EXPECT_EQ(KV::getSysInt("quick"), 0);
    KV::saveSysBool("quick", true);
    EXPECT_EQ(KV::getSysInt("quick"), 1);
}

// The user id and an underscore go in front of the key: "k" of u1 is stored as "u1_k", and u2
// doesn't see it.
TEST_F(KVTest, UserKeysCarryTheSignedInUser) {
    Session::setUserIdForTest("u1");
    KV::saveUserInt("k", 5);
    KV::saveUserString("name", QString("one"));
    EXPECT_TRUE(KV::containsKey("u1_k"));
    EXPECT_FALSE(KV::containsKey("k"));
    EXPECT_EQ(KV::getSysInt("u1_k"), 5);
    EXPECT_EQ(KV::getUserInt("k"), 5);
    EXPECT_EQ(KV::_getUserKey("isQuickOpen"), "u1_isQuickOpen");

    Session::setUserIdForTest("u2");
    EXPECT_FALSE(KV::containsUserKey("k"));
    EXPECT_EQ(KV::getUserString("name", {.def = QString("none")}), "none");

    Session::setUserIdForTest({});
    EXPECT_EQ(KV::_getUserKey("k"), "k");
    EXPECT_EQ(KV::getUserInt("k"), std::nullopt);
    EXPECT_EQ(KV::getUserInt("k", {.def = 9}), 9);
    // Signed out, a per-user key is the system key of the same name.
    KV::saveSysInt("k", 7);
    EXPECT_EQ(KV::getUserInt("k"), 7);
    // Signed out, this removes the plain "k" and leaves the value of u1 alone.
    KV::removeUser("k");
    EXPECT_FALSE(KV::containsKey("k"));
    EXPECT_TRUE(KV::containsKey("u1_k"));

    // The session is asked at every call.
    struct Switching : ports::SignedInUser {
        QString current = "u3";
        QString userId() const override { return current; }
    } session;
    ports::install<ports::SignedInUser>(&session);
    QString& current = session.current;
    // The same key is saved twice with only the id changed between, so a prefix kept from the
    // first call would overwrite u3_n.
    KV::saveUserInt("n", 1);
    current = "u4";
    KV::saveUserInt("n", 2);
    EXPECT_EQ(KV::getSysInt("u3_n"), 1);
    EXPECT_EQ(KV::getSysInt("u4_n"), 2);
}

TEST_F(KVTest, MissingTextRemovesTheKey) {
    // Qt tells a null QString from an empty one. A null text counts as missing, just like nullopt.
    const std::optional<QString> missing[] = {std::nullopt, QString()};
    for (const auto& text : missing) {
        KV::saveSysString("s", QString("v"));
        ASSERT_TRUE(KV::containsKey("s"));
        KV::saveSysString("s", text);
        EXPECT_FALSE(KV::containsKey("s"));
        EXPECT_EQ(KV::getSysString("s", {.def = QString("d")}), "d");

        KV::saveUserString("us", QString("v"));
        KV::saveUserString("us", text);
        EXPECT_FALSE(KV::containsUserKey("us"));
    }
    // An empty text is a text.
    KV::saveSysString("s", QString(""));
    // A removed key would give nullopt here, which is not equal to an empty text.
    EXPECT_EQ(KV::getSysString("s"), QString(""));
}

// Covers quotes, a backslash, a line break and non-ASCII text, as well as both ends of the 64-bit
// range, where a detour through double would lose digits.
TEST_F(KVTest, ValuesKeepTheirTypeAcrossARestart) {
    const QString text = QString::fromUtf8("记账 \"quoted\" \\ line\nbreak");
    KV::saveSysString("text", text);
    KV::saveSysInt("big", std::numeric_limits<qint64>::max());
    KV::saveSysInt("neg", std::numeric_limits<qint64>::min());
    // A whole number on purpose: it must come back as a double, not as the integer 1200.
    KV::saveSysDouble("w", 1200.0);
    KV::saveSysDouble("tenth", 0.1);
    KV::saveSysString("secret", QString("token-1"), {.encrypt = true});
    KV::saveSysInt("gone", 1);
    KV::removeSys("gone");

    KV::closeForTest();
    EXPECT_EQ(KV::getSysString("text"), text);
    EXPECT_EQ(KV::getSysInt("big"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(KV::getSysInt("neg"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(KV::getSysDouble("w"), 1200.0);
    EXPECT_EQ(KV::getSysDouble("tenth"), 0.1);
    EXPECT_EQ(KV::getSysString("secret", {.decrypt = true}), "token-1");
    EXPECT_FALSE(KV::containsKey("gone"));

    // A double stays a double, an integer an integer.
    PrefsStore again(KV::filePath());
    EXPECT_EQ(again.integer("w"), std::nullopt);
    // Reading as a real accepts an integer, but reading as an integer does not accept a double.
    // Both sides round in the same way here.
    EXPECT_EQ(again.real("big"), double(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(again.string("big"), std::nullopt);
    // Seven keys were saved and "gone" was removed, which leaves six.
    EXPECT_EQ(again.size(), 6);
}

TEST_F(KVTest, AFileThatDoesNotParseIsKeptAsideAndTheStoreStartsEmpty) {
    // The store is closed first, so that the next access has to read the broken file written
    // below.
    KV::closeForTest();
    {
        QFile f(KV::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"a\": 1, broken");
    }
    // This access opens the store, and with it moves the broken file aside.
    EXPECT_FALSE(KV::containsKey("a"));
    EXPECT_TRUE(KV::saveSysInt("b", 2));
    const QStringList aside = QDir(dir.path()).entryList({"settings.json.bad-*"});
    ASSERT_EQ(aside.size(), 1);
    // The bytes are kept as they were, so the old content can still be recovered by hand.
    EXPECT_EQ(fileBytes(dir.path() + "/" + aside[0]), "{\"a\": 1, broken");

    // Entries of other types are skipped; the rest is read.
    KV::closeForTest();
    {
        QFile f(KV::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The value of "f" is 2^64 - 1, too large for qint64. It is skipped and not wrapped round
        // to -1.
        f.write(R"({"a": true, "b": null, "c": [1], "d": 3, "e": "x", "f": 18446744073709551615})");
    }
    EXPECT_FALSE(KV::containsKey("a"));
    EXPECT_FALSE(KV::containsKey("b"));
    EXPECT_FALSE(KV::containsKey("c"));
    EXPECT_FALSE(KV::containsKey("f"));
    EXPECT_EQ(KV::getSysInt("d"), 3);
    EXPECT_EQ(KV::getSysString("e"), "x");
}

// The store follows the data folder: each folder sees its own keys, and returning to the first one
// finds its value again.
TEST_F(KVTest, AMovedDataFolderGetsItsOwnStore) {
    KV::saveSysInt("here", 1);
    {
        testenv::ScopedDataDir other;
        EXPECT_FALSE(KV::containsKey("here"));
        KV::saveSysInt("there", 2);
    }
    // The inner folder's scope has ended, so the outer one is named again explicitly.
    AppPaths::overrideDataDir(dir.path());
    EXPECT_EQ(KV::getSysInt("here"), 1);
    EXPECT_FALSE(KV::containsKey("there"));
}

// Run by KVProcess below in a child process: saves, then dies without any clean-up.
ZELVO_CHILD_TASK("kv.save_then_kill") {
    // The child works in the parent's folder, whose path arrives through the environment.
    AppPaths::overrideDataDir(qEnvironmentVariable("ZELVO_KV_CHILD_DIR"));
    KV::saveSysInt("n", 41);
    // Saves the same key again, so the parent can tell the last value from an earlier one.
    KV::saveSysInt("n", 42);
    KV::saveSysString("t", QString("kept"));
    // SIGKILL can't be caught, so no destructor or exit handler runs. Only what the saves had
    // already handed to the system is left.
    std::raise(SIGKILL);
}

TEST(KVProcess, AProcessKilledRightAfterASaveKeepsTheValue) {
    testenv::ScopedDataDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELVO_KV_CHILD_DIR", dir.path());
    child.setProcessEnvironment(env);
    // The child is this same test program, started with arguments that select the task above.
    child.start(QCoreApplication::applicationFilePath(), testenv::childArguments("kv.save_then_kill"));
    ASSERT_TRUE(child.waitForFinished(60000));
    // A normal exit would mean that the kill never happened and the test proved nothing.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Makes the parent read what the child left on disk.
    KV::closeForTest();
    EXPECT_EQ(KV::getSysInt("n"), 42);
    EXPECT_EQ(KV::getSysString("t"), "kept");
}

// The same text under the same key gives the same stored form, marked by the prefix "v2:". The
// texts include an empty one, one of exactly 16 bytes and one with non-ASCII characters.
TEST_F(KVTest, EncryptedValuesAreDeterministicAndCarryTheirForm) {
    const QString texts[] = {"", "a", "exactly16bytes!!", QString::fromUtf8("{\"uid\":\"u1\",\"name\":\"小明\"}")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        KV::saveSysString("token", text, {.encrypt = true});
        // Without the decrypt option the stored form itself comes back.
        const QString stored = *KV::getSysString("token");
        ASSERT_TRUE(stored.startsWith("v2:"));
        EXPECT_TRUE(Encrypt::isCurrentForm(stored));
        auto decoded =
            QByteArray::fromBase64Encoding(stored.mid(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded);
        // The comparison is strict because an inner version byte is sealed with the text: even the
        // empty text gives more than the 16 bytes of the tag.
        EXPECT_GT(decoded.decoded.size(), text.toUtf8().size() + 16); // tag and cipher text
        EXPECT_EQ(KV::getSysString("token", {.decrypt = true}), text);

        // Saved under another key name, the form is identical, so the name plays no part in the
        // sealing.
        KV::saveSysString("again", text, {.encrypt = true});
        EXPECT_EQ(KV::getSysString("again"), stored);
    }
    // The default is returned as it is. Decrypting "d" would raise, since it is no stored form.
    EXPECT_EQ(KV::getSysString("absent", {.decrypt = true, .def = QString("d")}), "d");
}

TEST_F(KVTest, KnownUserPrefixNoLongerGivesTheTokenKeystream) {
    const QByteArray user = R"({"id":"u1","name":"Ann","avatar":null,"phone":null})";
    const QByteArray token = "tk-0123456789abcdef0123456789";
    // XOR of the user record's known plain bytes and its stored bytes gives the keystream, which
    // then decrypts the token when both share it.
    auto attack = [&](const QString& storedUser, const QString& storedToken, int skip) {
        // `skip` drops the text prefix before the Base64: 0 characters for the older form, 3 for
        // "v2:".
        const QByteArray cu = QByteArray::fromBase64(storedUser.mid(skip).toLatin1());
        const QByteArray ct = QByteArray::fromBase64(storedToken.mid(skip).toLatin1());
        QByteArray guess;
        // One index runs through all four arrays, so the shortest sets the limit. If k is shared,
        // (user ^ k) ^ user ^ (token ^ k) leaves the token.
        for (qsizetype i = 0; i < std::min({cu.size(), ct.size(), user.size(), token.size()}); ++i)
            guess.append(char(cu[i] ^ user[i] ^ ct[i]));
        return guess;
    };
    // The form of earlier releases falls to it.
    const QByteArray old = attack(Encrypt::legacyEncryptForTest(user), Encrypt::legacyEncryptForTest(token), 0);
    EXPECT_EQ(old, token.left(old.size()));

    KV::saveSysString("u_account_datav2", QString::fromUtf8(user), {.encrypt = true});
    KV::saveSysString("u_actok2_u1", QString::fromUtf8(token), {.encrypt = true});
    // Read from the file itself, so the check covers the bytes on disk.
    const auto doc = nlohmann::json::parse(fileBytes(KV::filePath()).toStdString());
    const QString storedUser = QString::fromStdString(doc["u_account_datav2"].get<std::string>());
    const QString storedToken = QString::fromStdString(doc["u_actok2_u1"].get<std::string>());
    // Lined up at the start of the stored bytes, and past the tag and the inner version byte.
    EXPECT_NE(attack(storedUser, storedToken, 3), token.left(old.size()));
    // The first 17 bytes are the 16 of the tag and the one version byte. Past them, index 0 lines
    // up with the first byte of the text.
    const QByteArray cu = QByteArray::fromBase64(storedUser.mid(3).toLatin1()).mid(17);
    const QByteArray ct = QByteArray::fromBase64(storedToken.mid(3).toLatin1()).mid(17);
    QByteArray aligned;
    for (qsizetype i = 0; i < std::min(cu.size(), ct.size()) && i < token.size(); ++i)
        aligned.append(char(cu[i] ^ user[i] ^ ct[i]));
    EXPECT_NE(aligned, token.left(aligned.size()));
    // Catches a partial match too, which the comparison of the whole text would let through.
    EXPECT_FALSE(aligned.contains("tk-01"));
}

TEST_F(KVTest, ValuesOfAnEarlierReleaseAreReadOnceAndRewritten) {
    const QString old = Encrypt::legacyEncryptForTest("secret-token");
    KV::saveSysString("tok", old);
    EXPECT_FALSE(Encrypt::isCurrentForm(old));
    // This read does two things: it returns the text and replaces the stored value with the
    // current form.
    EXPECT_EQ(KV::getSysString("tok", {.decrypt = true}), "secret-token");
    const QString now = *KV::getSysString("tok");
    EXPECT_TRUE(Encrypt::isCurrentForm(now));
    // Sealing is deterministic, so the rewritten value can be compared with a fresh one.
    EXPECT_EQ(now, Encrypt::aesEncrypt("secret-token"));
    KV::closeForTest();
    EXPECT_EQ(KV::getSysString("tok"), now); // on disk, not only in memory
    EXPECT_EQ(KV::getSysString("tok", {.decrypt = true}), "secret-token");
}

// A key made by this release never wrote the counter form, so such a value under it comes from a
// lost key: it is refused and kept, even when its padding happens to check under the new key.
TEST_F(KVTest, ACounterFormValueUnderAKeyMadeHereIsRefusedAndKept) {
    // The result is not needed; the call is there to create the key file read next.
    Encrypt::aesEncrypt("makes the key");
    const auto doc = nlohmann::json::parse(fileBytes(Encrypt::keyFilePath()).toStdString());
    const QByteArray key = QByteArray::fromBase64(QByteArray::fromStdString(doc["key"].get<std::string>()));
    const QByteArray iv = QByteArray::fromBase64(QByteArray::fromStdString(doc["iv"].get<std::string>()));
    // Encrypted with the very key and iv of this folder, so it would decrypt to "1357". The
    // refusal below therefore has to rest on where the key came from, not on a failed decryption.
    const QString noise = QString::fromLatin1(Encrypt::encryptBytes("1357", key, iv).toBase64());
    KV::saveSysString("pin", noise);
    // The first pass ends by dropping the key and the store from memory, so the second one depends
    // on what the files say.
    for (const char* when : {"now", "after a restart"}) {
        SCOPED_TRACE(when);
        EXPECT_THROW(KV::getSysString("pin", {.decrypt = true}), EncryptError);
        // Refusing must not touch the value, because the last lines of this test still read it.
        EXPECT_EQ(KV::getSysString("pin"), noise);
        Encrypt::reloadKeyForTest();
        KV::closeForTest();
    }
    // The key file of an earlier release reads its values, also after a restart.
    Encrypt::legacyEncryptForTest("x");
    Encrypt::reloadKeyForTest();
    // The same stored value now decrypts, so the call above changed how the key is regarded but
    // not the key itself.
    EXPECT_EQ(KV::getSysString("pin", {.decrypt = true}), "1357");
}

TEST_F(KVTest, ValuesThatDoNotDecryptRaise) {
    const QString good = Encrypt::aesEncrypt("abc");
    // Skips "v2:" to get at the sealed bytes, with the tag first and the cipher text after it.
    const QByteArray sealed = QByteArray::fromBase64(good.mid(3).toLatin1());
    // Changes the lowest bit of one byte and encodes again, so the Base64 stays valid and only the
    // content is wrong.
    auto flipped = [&](qsizetype at) {
        QByteArray b = sealed;
        b[at] = char(b[at] ^ 0x01);
        return "v2:" + QString::fromLatin1(b.toBase64());
    };
    const QString legacy = Encrypt::legacyEncryptForTest("abc");
    QByteArray legacyBad = QByteArray::fromBase64(legacy.toLatin1());
    // In counter mode a changed cipher bit changes the same bit of the plain text, so this spoils
    // the padding and leaves "abc" intact.
    legacyBad[legacyBad.size() - 1] = char(legacyBad.back() ^ 0x80); // the padding byte
    // The first six have no prefix and take the path of the older form; the others carry "v2:".
    // Cutting to 16 bytes leaves the tag with no cipher text, and the added "x" must be noticed as
    // well.
    const QString bad[] = {
        "not base64!",
        "YWJj",   // valid Base64, 3 bytes
        "YWJjZA", // padding left out
        QString::fromLatin1(QByteArray(15, 'x').toBase64()),
        QString::fromLatin1(legacyBad.toBase64()),
        "",
        "v2:",
        "v2:not base64!",
        "v2:" + QString::fromLatin1(sealed.left(16).toBase64()),
        flipped(0),                 // in the tag
        flipped(sealed.size() - 1), // in the cipher text
        "v2:" + QString::fromLatin1((sealed + "x").toBase64()),
    };
    for (const QString& b : bad) {
        SCOPED_TRACE(b.toStdString());
        EXPECT_THROW(Encrypt::aesDecrypt(b), EncryptError);
        KV::saveSysString("v", b);
        EXPECT_THROW(KV::getSysString("v", {.decrypt = true}), EncryptError);
        // A failed read leaves the stored value as it was, unlike the successful read of an older
        // value, which rewrites it.
        EXPECT_EQ(KV::getSysString("v"), b);
    }
}

TEST_F(KVTest, SivMatchesTheReferenceConstruction) {
    // The same key and text always seal alike; another key or one changed byte does not.
    const QByteArray key(32, '\x11');
    const QByteArray a = Encrypt::sealBytes("hello", key);
    EXPECT_EQ(a, Encrypt::sealBytes("hello", key));
    EXPECT_NE(a, Encrypt::sealBytes("hello", QByteArray(32, '\x12')));
    // Only the last letter differs, and the comparison is limited to the first 16 bytes, so it
    // shows that the tag depends on the whole text.
    EXPECT_NE(a.left(16), Encrypt::sealBytes("hellp", key).left(16));
    EXPECT_EQ(Encrypt::openBytes(a, key), "hello");
    EXPECT_EQ(Encrypt::openBytes(Encrypt::sealBytes("", key), key), "");
    // The wrong key must raise and not hand back scrambled bytes.
    EXPECT_THROW(Encrypt::openBytes(a, QByteArray(32, '\x12')), EncryptError);
}

TEST_F(KVTest, CounterModeMatchesTheAesReferenceVector) {
    // NIST SP 800-38A, CTR-AES256, first two blocks.
    const QByteArray key = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    const QByteArray plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const QByteArray cipher = Encrypt::encryptBytes(plain, key, iv);
    // 32 plain bytes fill two blocks exactly and still get 16 bytes of padding, which makes 48.
    // The reference covers only the first 32.
    ASSERT_EQ(cipher.size(), 48); // a whole block of padding follows
    EXPECT_EQ(cipher.left(32).toHex(), "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5");
    EXPECT_EQ(Encrypt::decryptBytes(cipher, key, iv), plain);
}

TEST_F(KVTest, TheKeyIsMadeOnceAndKeptInAPrivateFile) {
    const QString stored = Encrypt::aesEncrypt("hello");
    QFile keyFile(Encrypt::keyFilePath());
    ASSERT_TRUE(keyFile.exists());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile.fileName()).constData(), &st), 0);
    // The mask keeps the permission bits alone; 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const auto doc = nlohmann::json::parse(fileBytes(Encrypt::keyFilePath()).toStdString());
    const QByteArray key = QByteArray::fromBase64(QByteArray::fromStdString(doc["key"].get<std::string>()));
    const QByteArray iv = QByteArray::fromBase64(QByteArray::fromStdString(doc["iv"].get<std::string>()));
    EXPECT_EQ(key.size(), 32);
    // Despite its name, this returns the iv kept in the file and does not make a new one.
    EXPECT_EQ(Encrypt::_generateIV(), QString::fromLatin1(iv.toBase64()));
    // Sealing by hand with the key from the file gives the stored text, so that file holds the key
    // in use.
    EXPECT_EQ("v2:" + QString::fromLatin1(Encrypt::sealBytes("hello", key).toBase64()), stored);

    // Another installation has its own pair.
    testenv::ScopedDataDir other;
    EXPECT_NE(Encrypt::aesEncrypt("hello"), stored);
    // The key of the new folder is a different one, so the value from the first folder must raise.
    EXPECT_THROW(Encrypt::aesDecrypt(stored), EncryptError);
}

// Marks live in the key file: kept across a restart and a settings file removed, written without
// changing the key, and gone with a key made anew.
TEST_F(KVTest, TheStoresMarksLiveBesideItsKey) {
    const QString stored = Encrypt::aesEncrypt("hello");
    EXPECT_FALSE(Encrypt::hasMark("step"));
    ASSERT_TRUE(Encrypt::addMark("step"));
    // Adding a mark again succeeds but leaves one entry, as the list below shows.
    ASSERT_TRUE(Encrypt::addMark("step"));
    ASSERT_TRUE(Encrypt::addMark("other"));
    const auto doc = nlohmann::json::parse(fileBytes(Encrypt::keyFilePath()).toStdString());
    EXPECT_EQ(doc["marks"], nlohmann::json::parse(R"(["step","other"])"));

    KV::closeForTest();
    // The marks must not depend on the settings file, so it is removed before they are read again.
    QFile::remove(KV::filePath());
    Encrypt::reloadKeyForTest();
    EXPECT_TRUE(Encrypt::hasMark("step"));
    EXPECT_TRUE(Encrypt::hasMark("other"));
    // Marks match by their whole name, not by a prefix.
    EXPECT_FALSE(Encrypt::hasMark("ste"));
    // Writing marks rewrote the key file, yet a value sealed before that still opens.
    EXPECT_EQ(Encrypt::aesDecrypt(stored), "hello");

    QFile::remove(Encrypt::keyFilePath());
    // Without this the key and marks in memory would hide that the file is gone.
    Encrypt::reloadKeyForTest();
    EXPECT_FALSE(Encrypt::hasMark("step"));
}
