// Checks of the Windows token store, run under Wine by run-under-wine. The operations go through
// KeyValueStore exactly as StorageService runs them. Prints one line per failed check and a
// closing line "N passed, M failed"; exits non-zero when a check failed.

#include "platform/key_value_store.h"
#include "platform/store_error.h"
#include "platform/windows/dpapi_file_store.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each group function passes named lambdas to runCase, which deletes the store folder and then
// runs the lambda, so no case depends on what an earlier one saved. Tokens go in and out through a
// fresh DpapiFileStore per call, while expected file contents are made and read with direct DPAPI
// calls and plain file streams, independently of the store. Results gather in the two counters and
// currentCase, which all cases share, so cases have to run one after another. The final failed
// count decides the exit code.
int passed = 0;
int failed = 0;
std::string currentCase;

// A failed check neither throws nor ends the case, so the statements after it still run and must
// cope with the condition being false.
void check(bool ok, const char *expression, int line)
{
    if (ok) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAIL %s: %s (line %d)\n", currentCase.c_str(), expression, line);
}
// A macro, so that the printed text and line are those of the call. It takes one argument: a comma
// in the expression has to sit inside parentheses.
#define CHECK(expression) check(static_cast<bool>(expression), #expression, __LINE__)

// The expected JSON literals below spell this key out, so a change here must be made there too.
const std::string tokenKey = "authToken";

// Looked up here on its own, not through the store, so that a wrong location shows.
fs::path roamingFolder()
{
    PWSTR path = nullptr;
    // KF_FLAG_DONT_VERIFY returns the path even when the folder does not exist, which the
    // moved-folder rows rely on.
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        throw std::runtime_error("no roaming application-data folder");
    const fs::path result(path);
    CoTaskMemFree(path);
    return result;
}

fs::path storeFolder()
{
    return roamingFolder() / L"UloVant";
}

fs::path storeFile()
{
    return storeFolder() / L"store.dat";
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path &path, const std::string &bytes)
{
    // runCase has deleted the folder, so it must be made again before a file can be planted in it.
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the store opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The blob borrows the string's buffer, so the string must outlive it. The const_cast is needed
// because DATA_BLOB has a non-const pointer, though DPAPI just reads its input.
DATA_BLOB blobOf(const std::string &bytes)
{
    return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE *>(const_cast<char *>(bytes.data()))};
}

// CryptProtectData as the store must call it: no description, no entropy, no prompt, flags 0.
std::string protect(const std::string &text)
{
    DATA_BLOB in = blobOf(text);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        throw std::runtime_error("CryptProtectData failed");
    // Copied by length, because protected bytes may contain zeros; the buffer DPAPI allocated is
    // then released with LocalFree.
    std::string result(reinterpret_cast<const char *>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return result;
}

// None means the bytes could not be unprotected; protected empty text gives an empty string
// instead.
std::optional<std::string> unprotect(const std::string &bytes)
{
    DATA_BLOB in = blobOf(bytes);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        return std::nullopt;
    std::string result(reinterpret_cast<const char *>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return result;
}

// The description the blob was protected with, or none when it cannot be unprotected.
std::optional<std::wstring> descriptionOf(const std::string &bytes)
{
    DATA_BLOB in = blobOf(bytes);
    DATA_BLOB out{};
    LPWSTR description = nullptr;
    if (!CryptUnprotectData(&in, &description, nullptr, nullptr, nullptr, 0, &out))
        return std::nullopt;
    LocalFree(out.pbData);
    // A null description becomes empty text, which keeps "no description" apart from the none
    // returned on failure.
    std::wstring result = description ? description : L"";
    LocalFree(description);
    return result;
}

std::optional<std::string> getToken()
{
    DpapiFileStore store;
    return KeyValueStore(store).get(tokenKey);
}

void saveToken(const std::string &token)
{
    DpapiFileStore store;
    KeyValueStore(store).set(tokenKey, token);
}

// damaged implies thrown; with neither set, the operation finished and text is empty.
struct Failure {
    bool thrown = false;
    bool damaged = false;
    std::string text;
};

// Handlers are tried in order, so the specific error type stands before std::exception. The
// message is copied because the exception is gone once the handler ends.
Failure failureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const StoreDamagedError &e) {
        return {true, true, e.what()};
    } catch (const std::exception &e) {
        return {true, false, e.what()};
    }
    return {};
}

// Runs one case from an empty store; an unexpected failure counts as a failed check.
void runCase(const std::string &name, const std::function<void()> &body)
{
    currentCase = name;
    std::error_code ignored;
    // The error_code overload keeps a failed deletion from throwing.
    fs::remove_all(storeFolder(), ignored);
    try {
        body();
    } catch (const std::exception &e) {
        // Counted directly, since the exception has skipped the rest of the body and there is no
        // expression to report.
        ++failed;
        std::printf("FAIL %s: unexpected failure: %s\n", name.c_str(), e.what());
    }
}

void nothingStored()
{
    runCase("nothing stored gives none and creates nothing", [] {
        CHECK(!getToken());
        // Comes after the read, to show that reading alone does not create the folder.
        CHECK(!fs::exists(storeFolder()));
    });
}

void savedTokenIsReadBack()
{
    const struct {
        const char *name;
        std::string token;
    } rows[] = {
        {"plain", "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl"},
        {"empty text", ""},
        {"accents", "t\xc3\xb4k\xc3\xa9n-\xc3\xa7\xc3\xa3o"},
        {"JSON specials", "a\"b\\c/d\ne\tf"},
        {"long", std::string(8192, 'x')},
    };
    for (const auto &row : rows) {
        // Capturing the row by reference works because runCase calls the lambda before it returns.
        runCase(std::string("saved token is read back: ") + row.name, [&row] {
            saveToken(row.token);
            const std::optional<std::string> token = getToken();
            // Separates a missing token from a wrong one; for the "empty text" row, an empty token
            // must still come back as present.
            CHECK(token.has_value());
            CHECK(token == row.token);
        });
    }
}

void secondSaveReplacesTheFirst()
{
    runCase("a second save replaces the first", [] {
        saveToken("primeiro");
        saveToken("segundo");
        CHECK(getToken() == std::optional<std::string>("segundo"));
        CHECK(unprotect(readBytes(storeFile())) == std::optional<std::string>("{\"authToken\":\"segundo\"}"));
    });
}

void fileHoldsTheProtectedJson()
{
    runCase("the file holds the protected JSON object and nothing else is left", [] {
        saveToken("t\xc3\xb4ken");
        CHECK(fs::is_regular_file(storeFile()));
        CHECK(unprotect(readBytes(storeFile())) == std::optional<std::string>("{\"authToken\":\"t\xc3\xb4ken\"}"));
        CHECK(readBytes(storeFile()).find("t\xc3\xb4ken") == std::string::npos);
        CHECK(descriptionOf(readBytes(storeFile())) == std::optional<std::wstring>(L""));
        std::vector<fs::path> entries;
        for (const auto &entry : fs::directory_iterator(storeFolder()))
            entries.push_back(entry.path());
        // Also fails if a save leaves a temporary file behind.
        CHECK(entries == std::vector<fs::path>{storeFile()});
    });
}

void missingFoldersAreCreated()
{
    runCase("a save creates the missing application folder", [] {
        CHECK(!fs::exists(storeFolder()));
        saveToken("abc");
        CHECK(fs::is_regular_file(storeFile()));
        CHECK(getToken() == std::optional<std::string>("abc"));
    });
    // The roaming folder moved (as a user's folder redirection does) to a place whose parents do
    // not exist yet: the store follows the known-folder setting and creates the whole chain, also
    // where the store's files lie past MAX_PATH (260 characters) or the path has letters outside
    // ASCII. The long roaming folder itself stays under MAX_PATH, which Wine's known-folder lookup
    // needs; the store's folder, its file and its temporary file do not.
    const struct {
        const char *name;
        // In the last row the roaming folder has 17 + 215 + 16 = 248 characters; the store folder
        // adds 8, giving 256, and "\store.dat" adds 10, giving 266.
        std::wstring moved;
    } rows[] = {
        {"parents missing", L"C:\\ulovant-check\\perfil\\Roaming"},
        {"a user folder with accents", L"C:\\ulovant-check\\Users\\Jo\u00e3o Gon\u00e7alves\\AppData\\Roaming"},
        {"files past 260 characters", L"C:\\ulovant-check\\" + std::wstring(215, L'p') + L"\\AppData\\Roaming"},
    };
    for (const auto &row : rows) {
        runCase(std::string("a save creates a missing roaming folder: ") + row.name, [&row] {
            const wchar_t *const shellFolders
                = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
            wchar_t original[1024];
            DWORD size = sizeof original;
            // RRF_NOEXPAND keeps variables such as %USERPROFILE% unexpanded, so the restore below
            // writes back the same text. The call sets size to the bytes read, which the restore
            // reuses.
            CHECK(RegGetValueW(HKEY_CURRENT_USER, shellFolders, L"AppData", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                               nullptr, original, &size)
                  == ERROR_SUCCESS);
            std::error_code ignored;
            // Leftovers of an interrupted run would mean the parents are no longer missing.
            fs::remove_all(L"C:\\ulovant-check", ignored);
            // The size is in bytes and includes the terminator: the first row has 31 characters,
            // so (31 + 1) * 2 = 64.
            CHECK(RegSetKeyValueW(HKEY_CURRENT_USER, shellFolders, L"AppData", REG_EXPAND_SZ, row.moved.c_str(),
                                  static_cast<DWORD>((row.moved.size() + 1) * sizeof(wchar_t)))
                  == ERROR_SUCCESS);
            // Without this guard, the saves below would go to some other roaming folder when the
            // lookup does not follow the registry.
            if (roamingFolder() == fs::path(row.moved)) {
                const Failure failure = failureOf([] { saveToken("abc"); });
                CHECK(!failure.thrown);
                const fs::path folder = fs::path(row.moved) / L"UloVant";
                const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + (folder / L"store.dat").native()).c_str());
                CHECK(attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY));
                CHECK(getToken() == std::optional<std::string>("abc"));
                // The first save created the file; this one has to replace an existing file at the
                // same path.
                saveToken("def");
                CHECK(getToken() == std::optional<std::string>("def"));
                std::vector<fs::path> entries;
                for (const auto &entry : fs::directory_iterator(folder))
                    entries.push_back(entry.path().filename());
                CHECK(entries == std::vector<fs::path>{L"store.dat"});
                DpapiFileStore().remove();
                CHECK(!getToken());
            } else {
                // A negated string literal is false, so this check fails and prints its text as
                // the reason.
                CHECK(!"the roaming folder could not be moved for this check");
            }
            CHECK(RegSetKeyValueW(HKEY_CURRENT_USER, shellFolders, L"AppData", REG_EXPAND_SZ, original, size)
                  == ERROR_SUCCESS);
            // Later cases delete and write whatever storeFolder() names, so the lookup must have
            // left the moved folder.
            CHECK(roamingFolder() != fs::path(row.moved));
            fs::remove_all(L"C:\\ulovant-check", ignored);
        });
    }
}

void damagedFileIsRemoved()
{
    std::string randomBytes;
    unsigned state = 12345;
    for (int i = 0; i < 200; ++i) {
        // A fixed seed gives the same 200 bytes on each run. Unsigned arithmetic wraps modulo
        // 2^32, and bits 16 to 23 are taken: the first state is 3554416254, giving 0xDC.
        state = state * 1103515245u + 12345u;
        randomBytes.push_back(static_cast<char>(state >> 16));
    }
    const struct {
        const char *name;
        // The first two rows are not DPAPI output. The others unprotect correctly, so their damage
        // shows only when the text is parsed.
        std::string bytes;
    } rows[] = {
        {"random bytes", randomBytes},
        {"an empty file", ""},
        {"protected text that is not JSON", protect("authToken=segredo")},
        {"protected JSON cut short", protect("{\"authToken\":\"segredo")},
        {"protected JSON array", protect("[\"segredo\"]")},
        {"protected text that is not UTF-8", protect("{\"authToken\":\"segredo\xff\"}")},
        {"protected empty text", protect("")},
    };
    const struct {
        const char *name;
        std::function<void()> run;
    } operations[] = {
        {"read", [] { getToken(); }},
        {"save", [] { saveToken("novo"); }},
    };
    for (const auto &row : rows) {
        for (const auto &operation : operations) {
            runCase(std::string("damaged file is removed: ") + row.name + ", " + operation.name, [&] {
                writeBytes(storeFile(), row.bytes);
                const Failure failure = failureOf(operation.run);
                CHECK(failure.damaged);
                // Searching backwards from position 0 can match only at the start, so this tests
                // the prefix.
                CHECK(failure.text.rfind("Armazenamento protegido danificado: ", 0) == 0);
                // The planted "segredo" must not leak from the file into the error message.
                CHECK(failure.text.find("segredo") == std::string::npos);
                CHECK(!fs::exists(storeFile()));
                // Once the damaged file is gone, the next read must find an empty store. The inner
                // check tests the value, the outer one that nothing was thrown.
                const Failure next = failureOf([] { CHECK(!getToken()); });
                CHECK(!next.thrown);
            });
        }
    }
}

void membersThatAreNotTextAreIgnored()
{
    const struct {
        const char *name;
        std::string stored;
        std::optional<std::string> token;
        // Saving rewrites the object with its top-level text members alone, and authToken is
        // expected before outra although outra was stored first.
        std::string afterSave;
    } rows[] = {
        {"token beside other kinds",
         "{\"n\":1,\"authToken\":\"abc\",\"o\":{\"authToken\":\"x\"},\"a\":[\"x\"],\"b\":true,\"z\":null}", "abc",
         "{\"authToken\":\"novo\"}"},
        {"token that is a number", "{\"authToken\":42}", std::nullopt, "{\"authToken\":\"novo\"}"},
        {"other text members are kept", "{\"outra\":\"chave\",\"n\":2}", std::nullopt,
         "{\"authToken\":\"novo\",\"outra\":\"chave\"}"},
    };
    for (const auto &row : rows) {
        runCase(std::string("members that are not text are ignored: ") + row.name, [&row] {
            writeBytes(storeFile(), protect(row.stored));
            // Read before the save replaces the planted file; in the first row the nested
            // authToken "x" must not be taken for the top-level one.
            CHECK(getToken() == row.token);
            saveToken("novo");
            CHECK(unprotect(readBytes(storeFile())) == std::optional<std::string>(row.afterSave));
        });
    }
}

} // namespace

int main()
{
    nothingStored();
    savedTokenIsReadBack();
    secondSaveReplacesTheFirst();
    fileHoldsTheProtectedJson();
    missingFoldersAreCreated();
    damagedFileIsRemoved();
    membersThatAreNotTextAreIgnored();
    std::printf("%d passed, %d failed\n", passed, failed);
    // Unexpected exceptions raise failed too, so they also make the exit code 1.
    return failed == 0 ? 0 : 1;
}
