// The platform seam in the page: the console is the page's dialogue, the
// files are held in memory (memory_files.h), the clock is the browser's.
//
// A console read waits, without blocking the browser, until the user
// answers in the page; the program's code runs on unchanged while the
// WebAssembly stack is set aside (asyncify). Console output goes straight to
// the page's script; the page learns of the report from the run itself.
//
// The run and the table check run in workers of their own, each with its
// own files: the run's tables are held in memory, the check's stay in the
// browser and are read on demand (PageOutside), which tells the page how
// far each table has been read. Only the check's worker waits for a read of
// a table; only the run's worker waits for the console. The check's text
// for a person goes to the page's check panel as UTF-8, file names stay the
// CP932 bytes the page made of them, and the copies it writes go to the
// page.
//
// Contract: one WebPlatform serves one run at a time; the page starts the
// next run only after it was told that the previous one ended.
#ifndef TALLYWEAVE_WEB_WEB_PLATFORM_H_
#define TALLYWEAVE_WEB_WEB_PLATFORM_H_

#include "memory_files.h"
#include "platform/person_console.h"
#include "platform/platform.h"

namespace tw::web {

// The run's platform.
class WebPlatform : public Platform {
 public:
  explicit WebPlatform(MemoryFiles& files) : files_(files) {}

  MemoryFiles& files() { return files_; }

  IoResult ReadStandardInput(std::span<char> buffer) override;
  void WriteStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;
  // The page takes every byte.
  SysError StandardOutputError() override { return {}; }

  OpenResult OpenFile(std::string_view name, Access access, bool create) override {
    return files_.Open(name, access, create);
  }
  OpenResult OpenFileExclusively(std::string_view name, Access access) override {
    return files_.OpenAlone(name, access);
  }
  OpenResult CreateNewFile(std::string_view name) override { return files_.CreateNew(name); }
  // Every file of the page is a regular one.
  OpenResult OpenRegularFile(std::string_view name) override {
    return files_.Open(name, Access::kRead, /*create=*/false);
  }
  // No signal ends the page's engine midway: a partial file is a new one.
  OpenResult CreatePartialFile(std::string_view name) override { return files_.CreateNew(name); }
  SysError PublishFile(std::string_view partial, std::string_view name) override {
    return files_.Rename(partial, name);
  }
  SysError RemoveFile(std::string_view name) override {
    files_.Remove(name);
    return {};
  }
  IdentifyResult IdentifyPath(std::string_view name) override { return files_.IdentifyPath(name); }
  IdentifyResult IdentifyFile(FileHandle file) override { return files_.IdentifyFile(file); }
  IoResult ReadFile(FileHandle file, std::span<char> buffer) override {
    return files_.Read(file, buffer);
  }
  IoResult WriteFile(FileHandle file, std::string_view bytes) override {
    return files_.Write(file, bytes);
  }
  SysError TruncateFile(FileHandle file, std::uint64_t size) override {
    return files_.Truncate(file, size);
  }
  SysError CloseFile(FileHandle file) override {
    files_.Close(file);
    return {};
  }

  std::string_view ErrorText(SysError error) override { return MemoryFiles::ErrorText(error); }
  // The browser tells local time; nothing to read before.
  SysError PrepareLocalTime() override { return {}; }
  std::string_view LocalDateText() override;

 private:
  MemoryFiles& files_;
  char date_[128] = {};
};

// The table check's platform, and the person it speaks to: the page.
class CheckPlatform final : public WebPlatform, public PersonConsole {
 public:
  using WebPlatform::WebPlatform;

  // A corrected copy of a table goes to the page once it is whole, under
  // its own name.
  SysError PublishFile(std::string_view partial, std::string_view name) override;

  // The findings as data, for the page's check panel.
  void WriteStandardOutput(std::string_view bytes) override;

  TextEncoding UserTextEncoding() override { return TextEncoding::kUtf8; }
  TextEncoding FileNameEncoding() override { return TextEncoding::kCp932; }
  void WriteUserText(std::string_view text) override;
  bool OwnsConsoleWindow() override { return false; }
};

// The bytes of the check's tables, from the files the page was given, which
// stay in the browser: read a piece at a time into one buffer used again
// and again, the check waiting (asyncify) while the browser reads a piece.
class PageOutside final : public OutsideReader {
 public:
  IoResult Read(std::uint64_t key, std::uint64_t position, std::span<char> buffer) override;
};

}  // namespace tw::web

#endif  // TALLYWEAVE_WEB_WEB_PLATFORM_H_
