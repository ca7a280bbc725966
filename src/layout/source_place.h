// Where a statement stands in the program's source: the line and the file
// of the call, taken where the call is written. Output statements carry it
// in their layouts, and a failure report names the place of the statement
// that failed.
#ifndef TALLYWEAVE_LAYOUT_SOURCE_PLACE_H_
#define TALLYWEAVE_LAYOUT_SOURCE_PLACE_H_

namespace tw {

struct SourcePlace {
  int line = 0;
  const char* file = "";

  static constexpr SourcePlace Here(int line = __builtin_LINE(),
                                    const char* file = __builtin_FILE()) {
    return {line, file};
  }
};

}  // namespace tw

#endif  // TALLYWEAVE_LAYOUT_SOURCE_PLACE_H_
