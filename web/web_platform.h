// The platform seam in the page: the console is the page's dialogue, the
// files are held in memory (memory_files.h), the clock is the browser's.
//
// A console read waits, without blocking the browser, until the user
// answers in the page; the program's code runs on unchanged while the
// WebAssembly stack is set aside (asyncify). Console output and closed
// files that were written go straight to the page's script.
//
// The table check runs on the same platform, between two console reads of
// the run or when no run is going: its text for a person goes to the
// page's check panel as UTF-8, file names stay the CP932 bytes the page
// made of them. While it runs, the report the run created is hidden from
// it, so that the check speaks of the tables as they stood before the run.
//
// Contract: one WebPlatform serves one run at a time; the page starts the
// next run only after it was told that the previous one ended.
#ifndef TALLYWEAVE_WEB_WEB_PLATFORM_H_
#define TALLYWEAVE_WEB_WEB_PLATFORM_H_

#include "memory_files.h"
#include "run_so_far.h"
#include "textio/platform.h"

namespace tw::web {

class WebPlatform final : public Platform {
 public:
  MemoryFiles& files() { return files_; }
  RunSoFar& run() { return run_; }
  // True while the table check runs, false while the run does.
  void set_checking(bool checking) { checking_ = checking; }

  IoResult ReadStandardInput(std::span<char> buffer) override;
  void WriteStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;

  OpenResult OpenFile(std::string_view name, Access access, bool create) override;
  OpenResult OpenFileExclusively(std::string_view name, Access access) override {
    return files_.OpenAlone(name, access);
  }
  OpenResult CreateNewFile(std::string_view name) override;
  IdentifyResult IdentifyPath(std::string_view name) override;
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
  SysError CloseFile(FileHandle file) override;

  std::string_view ErrorText(SysError error) override { return MemoryFiles::ErrorText(error); }
  std::string_view LocalDateText() override;

  TextEncoding UserTextEncoding() override { return TextEncoding::kUtf8; }
  TextEncoding FileNameEncoding() override { return TextEncoding::kCp932; }
  void WriteUserText(std::string_view text) override;

 private:
  MemoryFiles files_;
  RunSoFar run_;
  bool checking_ = false;
  char date_[128] = {};
};

}  // namespace tw::web

#endif  // TALLYWEAVE_WEB_WEB_PLATFORM_H_
