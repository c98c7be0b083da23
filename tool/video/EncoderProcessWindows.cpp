// The encoder's child process on Windows: CreateProcessW, and pipes to its input and error.
#include "tool/video/EncoderChild.h"

#include "snapshot/Temporaries.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

namespace {

// Closes what it holds; INVALID_HANDLE_VALUE, which some calls return for
// failure, is held as nothing.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : handle(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }

    HANDLE get() const { return handle; }
    HANDLE* receive() {
        reset();
        return &handle;
    }
    void reset() {
        if (handle)
            CloseHandle(handle);
        handle = nullptr;
    }
    explicit operator bool() const { return handle != nullptr; }

private:
    HANDLE handle = nullptr;
};

std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    // The system's messages end with a full stop and CR LF.
    while (!message.empty() && std::string(" .\r\n").find(message.back()) != std::string::npos)
        message.pop_back();
    return message;
}

bool isFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// The file to run, or an empty path: a name with a directory in it is taken
// as it is, others are looked for in PATH's directories in order, each
// time as given and with .exe appended. Unlike CreateProcessW's own search,
// the working directory and the system's directories are not looked in
// unless PATH names them.
std::filesystem::path findProgram(const std::string& program) {
    if (program.empty())
        return {};
    // Converted as std::filesystem converts every other name, so the file
    // found is the one the user named.
    const std::filesystem::path name(program);
    std::filesystem::path withExe = name;
    withExe += L".exe";
    if (name.has_parent_path()) {
        for (const std::filesystem::path& candidate : {name, withExe})
            if (isFile(candidate))
                return candidate;
        return {};
    }
    const wchar_t* path = _wgetenv(L"PATH");
    std::wstring directories = path ? path : L"";
    for (std::size_t begin = 0; begin <= directories.size();) {
        std::size_t end = directories.find(L';', begin);
        if (end == std::wstring::npos)
            end = directories.size();
        std::wstring directory = directories.substr(begin, end - begin);
        begin = end + 1;
        // An entry may be quoted for the ; in it, which this split ignores.
        if (directory.size() >= 2 && directory.front() == L'"' && directory.back() == L'"')
            directory = directory.substr(1, directory.size() - 2);
        if (directory.empty())
            continue;
        for (const std::filesystem::path& candidate : {name, withExe})
            if (isFile(directory / candidate))
                return directory / candidate;
    }
    return {};
}

// One argument as CommandLineToArgvW and the C runtime read it back: inside
// quotes, backslashes are literal except before a quote, where 2n of them
// stand for n, and 2n + 1 for n and the quote itself.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        text += c;
        backslashes = 0;
    }
    // The closing quote follows: every backslash before it is doubled.
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

std::wstring commandLine(const std::string& program, const std::vector<std::string>& args) {
    std::wstring line = quoted(std::filesystem::path(program).wstring());
    for (const std::string& arg : args)
        line += L" " + quoted(std::filesystem::path(arg).wstring());
    return line;
}

// The child's standard handles are inheritable, as they must be to reach
// it; our ends of its pipes are not: a child holding the write end of its
// own input would never see its end of file.
struct Pipes {
    bool make() {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        nul = Handle(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr));
        return nul && CreatePipe(input.receive(), ourInput.receive(), &inheritable, 0) &&
               CreatePipe(ourErrors.receive(), errors.receive(), &inheritable, 0) &&
               SetHandleInformation(ourInput.get(), HANDLE_FLAG_INHERIT, 0) &&
               SetHandleInformation(ourErrors.get(), HANDLE_FLAG_INHERIT, 0);
    }

    Handle input, nul, errors; // the child's standard input, output and error
    Handle ourInput, ourErrors;
};

// Names the handles a child inherits, so that it inherits these and no other
// inheritable handle, such as one of a child that another thread starts at
// the same time. The list points into `handles`, which must outlive it.
class InheritedHandles {
public:
    explicit InheritedHandles(HANDLE (&handles)[3]) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        initialized = InitializeProcThreadAttributeList(list, 1, 0, &size);
        made = initialized && UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                        handles, sizeof handles, nullptr, nullptr);
    }
    ~InheritedHandles() {
        if (initialized)
            DeleteProcThreadAttributeList(list);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    bool made = false;

private:
    std::vector<char> storage;
    bool initialized = false;
};

// Runs `file` with the command line `line` and the child's ends of `pipes`:
// 0, or why it could not (taken before the attribute list is deleted).
DWORD spawn(const std::filesystem::path& file, std::wstring line, const Pipes& pipes,
            Handle& process) {
    HANDLE handles[3] = {pipes.input.get(), pipes.nul.get(), pipes.errors.get()};
    const InheritedHandles inherited(handles);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles[0];
    startup.StartupInfo.hStdOutput = handles[1];
    startup.StartupInfo.hStdError = handles[2];
    startup.lpAttributeList = inherited.list;
    PROCESS_INFORMATION created{};
    if (!inherited.made || !CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, TRUE,
                                           EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                           &startup.StartupInfo, &created))
        return GetLastError();
    CloseHandle(created.hThread);
    process = Handle(created.hProcess);
    return 0;
}

std::string howItEnded(DWORD code) {
    // The status of a process that an exception ended is an NTSTATUS, which
    // is read in hexadecimal (0xC0000005 is an access violation).
    if (code >= 0xC0000000u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
        return std::string("ended with exception ") + hex;
    }
    return "exited with status " + std::to_string(code);
}

} // namespace

namespace encoderchild {

struct Child {
    void readErrors();
    DWORD end(DWORD& code);

    Handle process;
    int watchSlot = -1; // in the table an interruption ends children from
    Handle input;       // our end of its standard input
    Handle errors;      // our end of its standard error
    std::thread reader;
    std::string tail;
};

void Child::readErrors() {
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(errors.get(), buffer, sizeof buffer, &count, nullptr) && count > 0)
        keepTail(tail, buffer, count);
}

// Its standard error reaches its end of file once it has ended, unless it
// left a process of its own holding it.
DWORD Child::end(DWORD& code) {
    input.reset();
    DWORD waitError = 0;
    if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.get(), &code))
        waitError = GetLastError();
    temporaries::forgetChild(watchSlot);
    watchSlot = -1;
    if (reader.joinable())
        reader.join();
    return waitError;
}

void Release::operator()(Child* child) const { delete child; }

bool available(const std::string& program) { return !findProgram(program).empty(); }

OwnedChild start(const std::string& name, const std::vector<std::string>& args, std::string& why) {
    const std::filesystem::path file = findProgram(name);
    if (file.empty()) {
        why = "not found as an executable file";
        return nullptr;
    }
    Pipes pipes;
    Handle process;
    const DWORD result =
        pipes.make() ? spawn(file, commandLine(name, args), pipes, process) : GetLastError();
    if (result != 0) {
        why = systemMessage(result);
        return nullptr;
    }
    OwnedChild child(new Child);
    child->process = std::move(process);
    // Interrupted, we end it before removing the file it writes, which it
    // could otherwise write again as it finishes.
    child->watchSlot =
        temporaries::watchChild(static_cast<long>(GetProcessId(child->process.get())));
    child->input = std::move(pipes.ourInput);
    child->errors = std::move(pipes.ourErrors);
    child->reader = std::thread(&Child::readErrors, child.get());
    return child;
}

bool write(Child& child, const void* data, std::size_t bytes, std::string& why) {
    const char* next = static_cast<const char*>(data);
    while (bytes > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes, 1u << 30));
        DWORD count = 0;
        if (!WriteFile(child.input.get(), next, chunk, &count, nullptr)) {
            why = systemMessage(GetLastError());
            return false;
        }
        next += count;
        bytes -= count;
    }
    return true;
}

Ending end(Child& child) {
    DWORD code = 0;
    const DWORD waitError = child.end(code);
    Ending ending;
    ending.tail = std::move(child.tail);
    if (waitError != 0) {
        ending.waitFailure = systemMessage(waitError);
        return ending;
    }
    ending.waited = true;
    ending.exitedWell = code == 0;
    ending.how = howItEnded(code);
    return ending;
}

void kill(Child& child) { TerminateProcess(child.process.get(), 1); }

} // namespace encoderchild
