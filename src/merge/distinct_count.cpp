#include "merge/distinct_count.h"

namespace tw {

void WriteDistinctCount(Console& console, ReportFile& report, const KeyIndex& index) {
  const std::int32_t count = index.key_count();
  report.Write(u8"(1x,'真の受験者数：',i7,2x,'(２つ以上志願しても１名と数える)')", count);
  // The console line stands two columns further right than the report's.
  console.Write(u8"(3x,'真の受験者数：',i7,2x,'(２つ以上志願しても１名と数える)')", count);
  console.Write(u8"( 1x,40(1h-))");
}

}  // namespace tw
