#include "merge/distinct_count.h"

namespace tw {

void WriteDistinctCount(TextIo& io, const KeyIndex& index) {
  const std::int32_t count = index.key_count();
  io.Write(Unit::kReport, u8"(1x,'真の受験者数：',i7,2x,'(２つ以上志願しても１名と数える)')",
           count);
  // The console line stands two columns further right than the report's.
  io.Write(Unit::kConsoleOut, u8"(3x,'真の受験者数：',i7,2x,'(２つ以上志願しても１名と数える)')",
           count);
  io.Write(Unit::kConsoleOut, u8"( 1x,40(1h-))");
}

}  // namespace tw
