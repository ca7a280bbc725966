#include "tables/loader.h"

namespace tw {

void loadtable(std::int32_t /*table_index*/, TextIo& io, RecordStore& /*store*/,
               RunCounters& counters) {
  LineBuffer line;
  while (io.ReadTableLine(line)) {
  }
  counters.ntotal = counters.nrec;
}

}  // namespace tw
