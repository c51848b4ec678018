#include "platform/windows/dpapi_file_store.h"

#include "platform/store_error.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr wchar_t folderName[] = L"UloVant";
constexpr wchar_t fileName[] = L"store.dat";

// Takes the error code first thing (callers pass GetLastError() and a literal, which allocates
// nothing before the code is read).
[[noreturn]] void fail(const char *what, unsigned long code)
{
    throw StoreError(std::string("Armazenamento protegido indisponível: ") + what + " (erro " + std::to_string(code)
                     + ")");
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Memory that CryptProtectData or CryptUnprotectData handed out; the plain text is wiped before
// it is given back.
struct CryptBlob {
    DATA_BLOB blob{};
    CryptBlob() = default;
    CryptBlob(const CryptBlob &) = delete;
    CryptBlob &operator=(const CryptBlob &) = delete;
    ~CryptBlob()
    {
        if (blob.pbData) {
            SecureZeroMemory(blob.pbData, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
    std::string bytes() const { return std::string(reinterpret_cast<const char *>(blob.pbData), blob.cbData); }
};

DATA_BLOB blobOf(const std::string &bytes)
{
    return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE *>(const_cast<char *>(bytes.data()))};
}

// Win32 calls take a path longer than MAX_PATH (a deep or long profile folder) only in its
// extended form, "\\?\C:\..." or "\\?\UNC\server\share\...", which also passes the name through
// unchanged. The known-folder API gives absolute, normalised paths, as that form needs.
std::wstring extended(const std::filesystem::path &path)
{
    const std::wstring text = path.native();
    if (text.starts_with(L"\\\\?\\"))
        return text;
    if (text.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + text.substr(2);
    return L"\\\\?\\" + text;
}

// The application's folder in the roaming application-data folder. With create, the roaming
// folder itself is made when missing; otherwise its path is given without looking at the disk.
std::filesystem::path storeFolder(bool create)
{
    PWSTR roaming = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, create ? KF_FLAG_CREATE : KF_FLAG_DONT_VERIFY,
                                                nullptr, &roaming);
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(roaming, &CoTaskMemFree);
    if (FAILED(result))
        fail("a pasta de dados de aplicativos do usuário não foi encontrada", static_cast<unsigned long>(result));
    return std::filesystem::path(roaming) / folderName;
}

std::filesystem::path storeFile(bool create)
{
    return storeFolder(create) / fileName;
}

bool isFolder(const std::filesystem::path &path)
{
    const DWORD attributes = GetFileAttributesW(extended(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes the folder and every missing parent, from the top down (std::filesystem and
// SHCreateDirectoryEx stop at MAX_PATH).
void createFolders(const std::filesystem::path &folder)
{
    std::filesystem::path partial;
    for (const std::filesystem::path &part : folder) {
        partial /= part;
        if (!partial.has_relative_path())
            continue;
        if (!CreateDirectoryW(extended(partial).c_str(), nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS && !isFolder(partial))
                fail("não foi possível criar a pasta do armazenamento", error);
        }
    }
}

// A new file beside the store, deleted again unless it was renamed into place. Its name is made
// here and the file created only if no file has it yet (GetTempFileName takes no long path).
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path &folder)
    {
        static std::atomic<unsigned> made = 0;
        for (int attempt = 0; attempt < 64; ++attempt) {
            _path = folder
                    / (L"store." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(made++) + L".tmp");
            const HANDLE opened = CreateFileW(extended(_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (opened != INVALID_HANDLE_VALUE) {
                _file.reset(opened);
                return;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                _path.clear();
                fail("não foi possível criar um arquivo temporário", error);
            }
        }
        _path.clear();
        fail("não foi possível criar um arquivo temporário", ERROR_FILE_EXISTS);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile()
    {
        _file.reset();
        if (!_path.empty())
            DeleteFileW(extended(_path).c_str());
    }

    void write(const std::string &bytes)
    {
        DWORD written = 0;
        if (!WriteFile(_file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
            || written != bytes.size())
            fail("não foi possível gravar o arquivo temporário", GetLastError());
        if (!FlushFileBuffers(_file.get()))
            fail("não foi possível gravar o arquivo temporário", GetLastError());
    }

    void moveTo(const std::filesystem::path &target)
    {
        _file.reset();
        // Write-through: the rename is on disk before the call returns, and the old file is
        // replaced in one step, so a crash leaves either the old file or the new one.
        if (!MoveFileExW(extended(_path).c_str(), extended(target).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            fail("não foi possível substituir o arquivo do armazenamento", GetLastError());
        _path.clear();
    }

private:
    std::filesystem::path _path;
    Handle _file;
};

} // namespace

std::optional<std::string> DpapiFileStore::read()
{
    // The file is opened straight away, with no separate test for its existence: a file that is
    // missing, or gone by the time it is opened, is simply no file.
    const HANDLE opened
        = CreateFileW(extended(storeFile(false)).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        fail("não foi possível abrir o arquivo do armazenamento", error);
    }
    const Handle file(opened);

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size))
        fail("não foi possível ler o arquivo do armazenamento", GetLastError());
    if (size.QuadPart > std::numeric_limits<DWORD>::max())
        throw StoreDamagedError("Armazenamento protegido danificado: o arquivo é grande demais");
    std::string protectedBytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD received = 0;
    if (!ReadFile(file.get(), protectedBytes.data(), static_cast<DWORD>(protectedBytes.size()), &received, nullptr))
        fail("não foi possível ler o arquivo do armazenamento", GetLastError());
    protectedBytes.resize(received);

    DATA_BLOB in = blobOf(protectedBytes);
    CryptBlob plain;
    // No prompt may ever come up: this runs on a worker thread with nobody to answer it.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain.blob)) {
        const DWORD error = GetLastError();
        throw StoreDamagedError("Armazenamento protegido danificado: o arquivo não pode ser desprotegido para este "
                                "usuário (erro "
                                + std::to_string(error) + ")");
    }
    return plain.bytes();
}

void DpapiFileStore::write(const std::string &bytes)
{
    if (bytes.size() > std::numeric_limits<DWORD>::max())
        throw StoreError("Armazenamento protegido indisponível: os dados são grandes demais");
    DATA_BLOB in = blobOf(bytes);
    CryptBlob protectedBlob;
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &protectedBlob.blob))
        fail("não foi possível proteger os dados", GetLastError());

    const std::filesystem::path folder = storeFolder(true);
    createFolders(folder);
    TemporaryFile temporary(folder);
    temporary.write(protectedBlob.bytes());
    temporary.moveTo(folder / fileName);
}

void DpapiFileStore::remove()
{
    if (!DeleteFileW(extended(storeFile(false)).c_str())) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            fail("não foi possível apagar o arquivo do armazenamento", error);
    }
}
