// A platform that marks every call as the platform's own while it hands it
// on, so that an AllocationCount counts only what the code under test asks
// for, not what the in-memory platform keeps.
#ifndef TALLYWEAVE_TESTS_SUPPORT_MARKED_PLATFORM_H_
#define TALLYWEAVE_TESTS_SUPPORT_MARKED_PLATFORM_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/person_console.h"
#include "platform/platform.h"
#include "support/allocation_count.h"

namespace tw::testing {

// Every override follows one pattern: set up the guard, then forward the arguments unchanged. An
// override added here needs the same guard as its first statement, or what the wrapped platform
// allocates in that call counts against the code under test.
class MarkedPlatform : public Platform {
 public:
  // Keeps a reference and owns nothing, so the wrapped platform must outlive this object.
  explicit MarkedPlatform(Platform& platform) : platform_(platform) {}

  IoResult ReadStandardInput(std::span<char> buffer) override {
    // The guard has a name so that it lives to the end of the function; an unnamed temporary would
    // be gone before the call below.
    const InsidePlatform inside;
    // The result is built before the guard is destroyed, so the whole call runs under the mark.
    return platform_.ReadStandardInput(buffer);
  }
  void WriteStandardOutput(std::string_view bytes) override {
    // The in-memory platform gathers output in a string, which allocates as it grows.
    const InsidePlatform inside;
    platform_.WriteStandardOutput(bytes);
  }
  void WriteStandardError(std::string_view bytes) override {
    const InsidePlatform inside;
    platform_.WriteStandardError(bytes);
  }
  SysError StandardOutputError() override {
    const InsidePlatform inside;
    return platform_.StandardOutputError();
  }
  OpenResult OpenFile(std::string_view name, Access access, bool create) override {
    // In the in-memory platform an open handle is an entry in a map, so a successful open
    // allocates.
    const InsidePlatform inside;
    return platform_.OpenFile(name, access, create);
  }
  OpenResult OpenFileExclusively(std::string_view name, Access access) override {
    const InsidePlatform inside;
    return platform_.OpenFileExclusively(name, access);
  }
  OpenResult CreateNewFile(std::string_view name) override {
    const InsidePlatform inside;
    return platform_.CreateNewFile(name);
  }
  OpenResult OpenRegularFile(std::string_view name) override {
    const InsidePlatform inside;
    return platform_.OpenRegularFile(name);
  }
  OpenResult CreatePartialFile(std::string_view name) override {
    const InsidePlatform inside;
    return platform_.CreatePartialFile(name);
  }
  SysError PublishFile(std::string_view partial, std::string_view name) override {
    const InsidePlatform inside;
    return platform_.PublishFile(partial, name);
  }
  SysError RemoveFile(std::string_view name) override {
    const InsidePlatform inside;
    return platform_.RemoveFile(name);
  }
  IdentifyResult IdentifyPath(std::string_view name) override {
    const InsidePlatform inside;
    return platform_.IdentifyPath(name);
  }
  // Handles pass through untranslated: one obtained through this wrapper also works directly on
  // the wrapped platform, and the other way round.
  IdentifyResult IdentifyFile(FileHandle file) override {
    const InsidePlatform inside;
    return platform_.IdentifyFile(file);
  }
  IoResult ReadFile(FileHandle file, std::span<char> buffer) override {
    const InsidePlatform inside;
    return platform_.ReadFile(file, buffer);
  }
  IoResult WriteFile(FileHandle file, std::string_view bytes) override {
    const InsidePlatform inside;
    return platform_.WriteFile(file, bytes);
  }
  SysError TruncateFile(FileHandle file, std::uint64_t size) override {
    const InsidePlatform inside;
    return platform_.TruncateFile(file, size);
  }
  SysError CloseFile(FileHandle file) override {
    const InsidePlatform inside;
    return platform_.CloseFile(file);
  }
  // Only a view is handed back, so how long the text stays valid is up to the wrapped platform,
  // not to this call.
  std::string_view ErrorText(SysError error) override {
    const InsidePlatform inside;
    return platform_.ErrorText(error);
  }
  SysError PrepareLocalTime() override {
    const InsidePlatform inside;
    return platform_.PrepareLocalTime();
  }
  std::string_view LocalDateText() override {
    const InsidePlatform inside;
    return platform_.LocalDateText();
  }

 private:
  Platform& platform_;
};

// The same for the person at the console.
class MarkedPersonConsole : public PersonConsole {
 public:
  // The person is borrowed too and must outlive the wrapper.
  explicit MarkedPersonConsole(PersonConsole& person) : person_(person) {}

  TextEncoding UserTextEncoding() override {
    // This is the same guard type as for the platform, so one count leaves out the allocations of
    // both.
    const InsidePlatform inside;
    return person_.UserTextEncoding();
  }
  TextEncoding FileNameEncoding() override {
    const InsidePlatform inside;
    return person_.FileNameEncoding();
  }
  void WriteUserText(std::string_view text) override {
    // The text arrives as a view and goes on uncopied, so the wrapper itself adds no allocation.
    const InsidePlatform inside;
    person_.WriteUserText(text);
  }
  bool OwnsConsoleWindow() override {
    const InsidePlatform inside;
    return person_.OwnsConsoleWindow();
  }

 private:
  PersonConsole& person_;
};

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_MARKED_PLATFORM_H_
