// The crash-report handler that the application starts beside itself with its report database and
// the read end of a pipe (--client-fd=N). It waits, as a small process without Qt, until the
// application has ended (the pipe reads end-of-file), then runs the uploader beside it with the same
// arguments but the descriptor. A crash report itself is written by the application's own signal
// handler (platform/CrashReportClient).

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char kClientFdOption[] = "--client-fd=";
const char kUploaderName[] = "crash-report-uploader";

// The descriptor named by the option, or -1.
int clientDescriptor(const char* argument)
{
    if (std::strncmp(argument, kClientFdOption, sizeof(kClientFdOption) - 1) != 0)
        return -1;
    const char* digits = argument + sizeof(kClientFdOption) - 1;
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(digits, &end, 10);
    if (errno != 0 || end == digits || *end != '\0' || fd < 0 || fd > INT_MAX)
        return -1;
    return static_cast<int>(fd);
}

// Returns when the other end of `fd` is closed by every process that held it.
void waitForEndOfFile(int fd)
{
    char buffer[64];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got > 0 || (got < 0 && errno == EINTR))
            continue;
        return;
    }
}

std::string ownFolder()
{
    std::vector<char> path(PATH_MAX + 1, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
    if (length <= 0)
        return std::string();
    const std::string executable(path.data(), static_cast<size_t>(length));
    const size_t slash = executable.rfind('/');
    return slash == std::string::npos ? std::string() : executable.substr(0, slash);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string folder = ownFolder();
    if (folder.empty())
        return 1;
    const std::string uploader = folder + '/' + kUploaderName;

    std::vector<char*> arguments;
    arguments.push_back(const_cast<char*>(uploader.c_str()));
    int clientFd = -1;
    for (int i = 1; i < argc; ++i) {
        const int fd = clientDescriptor(argv[i]);
        if (fd >= 0)
            clientFd = fd;
        else
            arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);

    if (clientFd >= 0) {
        waitForEndOfFile(clientFd);
        ::close(clientFd);
    }
    ::execv(uploader.c_str(), arguments.data());
    return 1;
}
