/*
 * Wraps the dl functions for loading libraries and can check beforehand that a library file is
 * complete. CheckLibraryFile reads the ELF headers and tests that everything they point to lies
 * within the file, without loading it. GetExecutablePath finds the running program through /proc.
 */
#include "port/DynamicLibrary.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace port {

namespace {

// Loops because pread may return fewer bytes than asked for; reaching the end of the file early
// counts as failure.
bool ReadAt(int fd, void* bytes, size_t count, uint64_t offset) {
  char* p = static_cast<char*>(bytes);
  while (count > 0) {
    ssize_t n = pread(fd, p, count, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
  // Subtracting avoids the overflow that offset + length could have. With size 100 and offset 60,
  // length 50 fails because only 40 bytes remain.
  return offset <= size && length <= size - offset;
}

// Detects a truncated file: each table must fit before its entries are read, and then each entry's
// own range must fit.
bool IsWholeElf(int fd, uint64_t size) {
  Elf64_Ehdr header;
  if (size < sizeof header || !ReadAt(fd, &header, sizeof header, 0)) return false;
  if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
      header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3 ||
      header.e_ident[EI_CLASS] != ELFCLASS64) {
    return false;
  }
  if (header.e_phnum == 0 || header.e_phentsize != sizeof(Elf64_Phdr) ||
      !Inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), size)) {
    return false;
  }
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!ReadAt(fd, &segment, sizeof segment, header.e_phoff + uint64_t{i} * sizeof segment)) return false;
    if (segment.p_type != PT_NULL && !Inside(segment.p_offset, segment.p_filesz, size)) return false;
  }
  if (header.e_shnum == 0) return true;  // sections are optional for loading
  if (header.e_shentsize != sizeof(Elf64_Shdr) ||
      !Inside(header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr), size)) {
    return false;
  }
  for (uint16_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    if (!ReadAt(fd, &section, sizeof section, header.e_shoff + uint64_t{i} * sizeof section)) return false;
    // SHT_NOBITS sections such as .bss take up no space in the file, so their size may reach past
    // its end.
    if (section.sh_type != SHT_NOBITS && section.sh_type != SHT_NULL &&
        !Inside(section.sh_offset, section.sh_size, size)) {
      return false;
    }
  }
  return true;
}

}  // namespace

LibraryFileState CheckLibraryFile(const char* path) {
  if (path == nullptr || *path == 0) return LibraryFileState::Missing;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? LibraryFileState::Missing : LibraryFileState::Damaged;
  struct stat info;
  bool whole =
      fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && IsWholeElf(fd, static_cast<uint64_t>(info.st_size));
  close(fd);
  return whole ? LibraryFileState::Present : LibraryFileState::Damaged;
}

LibraryHandle OpenLibrary(const char* path) {
  if (path == nullptr || *path == 0) {
    return nullptr;
  }
  // RTLD_NOW resolves undefined functions at once, so a missing one fails here and not at its
  // first call; RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) {
    return nullptr;
  }
  return dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) {
    dlclose(library);
  }
}

// dlerror clears the error it returns, so a second call in a row gives an empty string.
std::string LastLibraryError() {
  const char* error = dlerror();
  return error != nullptr ? error : "";
}

std::string GetExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      return std::string();
    }
    // readlink cuts a long path without notice and adds no terminator. A completely filled buffer
    // may therefore hold a cut path, and the loop retries with twice the size.
    if (static_cast<size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace port
