// The table loader: reads the table open on the input channel into the
// record store.
#ifndef TALLYWEAVE_TABLES_LOADER_H_
#define TALLYWEAVE_TABLES_LOADER_H_

#include <cstdint>

#include "tables/record_store.h"
#include "textio/text_io.h"

namespace tw {

// Reads table `table_index` (1 to 4) to its end, appending every accepted
// record and counting it in counters.nrec and counters.ntab; on return
// counters.ntotal equals counters.nrec. A malformed line or a 5001st record
// ends the run with a console message and does not return.
void loadtable(std::int32_t table_index, TextIo& io, RecordStore& store, RunCounters& counters);

}  // namespace tw

#endif  // TALLYWEAVE_TABLES_LOADER_H_
