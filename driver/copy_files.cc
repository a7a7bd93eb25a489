// SPDX-License-Identifier: MIT

#include "driver/copy_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "writer/output.h"

namespace morvik {
namespace {

// The three files, in the order they are put in place: the record last.
enum Part : std::size_t { kFragment, kDefinitions, kRecord, kParts };
constexpr std::array<const char*, kParts> kSuffixes = {".tex", ".def", ".rec"};

// ".morvik-" and ten letters or digits, as the folder's listing shows it.
constexpr std::size_t kTemporaryName = 18;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The copy being made. The names of the temporary files are kept in plain
// arrays, flagged once the file is made, so that a signal handler can
// remove them.
struct Copy {
  int folder = -1;
  std::string base;  // BASE as given, for the messages
  std::string name;  // its last part, in the folder
  std::array<int, kParts> fds{-1, -1, -1};
  std::array<std::array<char, kTemporaryName + 1>, kParts> temporaries{};
  std::array<volatile std::sig_atomic_t, kParts> made{};
};
Copy copy;

void say(const std::string& message) { std::fprintf(stderr, "morvik: %s\n", message.c_str()); }

std::string target(Part part) { return copy.base + kSuffixes[part]; }
std::string target_name(Part part) { return copy.name + kSuffixes[part]; }

// BASE's folder as it was written, without the slashes that end it ("."
// when it names none), so that a link there is looked at and not gone
// through.
std::string folder_of(const std::string& base) {
  const std::size_t slash = base.rfind('/');
  if (slash == std::string::npos) return ".";
  std::size_t end = slash;
  while (end > 0 && base[end - 1] == '/') --end;
  return end == 0 ? "/" : base.substr(0, end);
}

// A fresh name for a temporary file, from the system's random bytes
// (else the time and process), which O_EXCL makes sure of.
void fresh_name(std::array<char, kTemporaryName + 1>& name) {
  unsigned char random[kTemporaryName] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    static unsigned tries = 0;
    const unsigned long seed = static_cast<unsigned long>(std::time(nullptr)) ^
                               (static_cast<unsigned long>(::getpid()) << 16) ^ (++tries * 2654435761u);
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (i % 8 * 7));
  }
  std::memcpy(name.data(), ".morvik-", 8);
  for (std::size_t i = 8; i < kTemporaryName; ++i) name[i] = kLetters[random[i] % kLetters.size()];
  name[kTemporaryName] = '\0';
}

// Makes the temporary file of `part`, created as a shell's redirection
// creates a file: the umask applies to 0666.
bool make_temporary(Part part) {
  std::array<char, kTemporaryName + 1> name{};
  for (int attempt = 0; attempt < 100; ++attempt) {
    fresh_name(name);
    const int fd = ::openat(copy.folder, name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      copy.fds[part] = fd;
      copy.temporaries[part] = name;
      copy.made[part] = 1;
      return true;
    }
    if (errno != EEXIST) break;
  }
  say("cannot make a temporary file in " + folder_of(copy.base) + ": " + std::strerror(errno));
  return false;
}

// A target that is there must be a plain file: a link would be replaced
// by the rename, but is someone else's, as is anything that is not a file.
bool target_may_be_replaced(Part part) {
  struct stat st {};
  if (::fstatat(copy.folder, target_name(part).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    say("cannot look at " + target(part) + ": " + std::strerror(errno));
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  say(target(part) + " is a symbolic link or not a file: it is left alone.");
  return false;
}

// Opens BASE's folder, which must be a folder and not a link to one.
bool open_folder() {
  const std::string folder = folder_of(copy.base);
  const std::string refusal = folder + " is a symbolic link or not a folder: nothing is written there.";
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    say("cannot write the copy " + copy.base + ": " + folder + ": " + std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    say(refusal);
    return false;
  }
  // Opened without following a link, in case one took its place since.
  copy.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (copy.folder >= 0) return true;
  if (errno == ELOOP || errno == ENOTDIR) {
    say(refusal);
  } else {
    say("cannot write the copy " + copy.base + ": " + folder + ": " + std::strerror(errno));
  }
  return false;
}

// A signal that ends the run takes the temporary files with it.
extern "C" void remove_and_end(int signal_number) {
  abandon_copy();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void catch_signals() {
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction action {};
    ::sigaction(signal_number, nullptr, &action);
    if (action.sa_handler == SIG_IGN) continue;  // ignored by whoever started the run
    action.sa_handler = remove_and_end;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(signal_number, &action, nullptr);
  }
  // A file size limit fails the write instead of ending the run, so that
  // the temporary files are removed.
  ::signal(SIGXFSZ, SIG_IGN);
}

// Ends a failed finish: the temporary files go, with the message.
int fail(const std::string& message) {
  say(message);
  abandon_copy();
  return 2;
}

bool write_all(Part part, std::string_view text) {
  int fd = copy.fds[part];
  return write_to_descriptor(&fd, text.data(), text.size());
}

bool close_part(Part part) {
  const int fd = copy.fds[part];
  copy.fds[part] = -1;
  return fd < 0 || ::close(fd) == 0 || errno == EINTR;
}

}  // namespace

bool open_copy(const char* base, CopyFiles& files) {
  copy.base = base;
  copy.name = copy.base.substr(copy.base.rfind('/') + 1);
  if (!open_folder()) return false;
  for (Part part : {kFragment, kDefinitions, kRecord}) {
    if (!target_may_be_replaced(part)) return false;
  }
  catch_signals();
  for (Part part : {kFragment, kDefinitions, kRecord}) {
    if (!make_temporary(part)) {
      abandon_copy();
      return false;
    }
  }
  files = {copy.fds[kFragment], copy.fds[kDefinitions]};
  return true;
}

bool write_copy_fragment(void*, const char* data, std::size_t size) {
  if (write_all(kFragment, {data, size})) return true;
  say("write error on the copy " + target(kFragment) + ": " + std::strerror(errno));
  abandon_copy();
  std::_Exit(2);
}

int finish_copy(std::string_view stamp, std::string_view version) {
  if (!close_part(kFragment)) return fail("write error on the copy " + target(kFragment) + ": " + std::strerror(errno));
  std::string record(stamp);
  if (!record.empty()) record += ' ';
  record += version;
  if (!write_all(kRecord, record) || !close_part(kRecord)) {
    return fail("write error on the record " + target(kRecord) + ": " + std::strerror(errno));
  }
  for (Part part : {kFragment, kDefinitions, kRecord}) {
    // renameat replaces a link at the target itself, never what it points to.
    if (::renameat(copy.folder, copy.temporaries[part].data(), copy.folder, target_name(part).c_str()) != 0) {
      const std::string reason = std::strerror(errno);
      return fail("cannot put " + target(part) + " in place: " + reason +
                  (part == kFragment ? "" : " (the record was left as it was)"));
    }
    copy.made[part] = 0;
  }
  return 0;
}

void abandon_copy() {
  for (std::size_t part = 0; part < kParts; ++part) {
    if (copy.made[part] == 0) continue;
    copy.made[part] = 0;
    ::unlinkat(copy.folder, copy.temporaries[part].data(), 0);
  }
}

}  // namespace morvik
