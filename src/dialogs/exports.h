// "4-Output a file" in the Student List: the store's records written to a
// file named by the user, as the store's format says. The text export writes
// the record lines to the name with ".txt" appended; the data file export
// writes the 28-byte records under the name as typed, loadable again by
// either store. An earlier file is replaced only once the new one is whole,
// and only where the new one can take its place (see export_file.h).
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dialogs/loading.h"
#include "dialogs/messages.h"
#include "records/record.h"
#include "saving/export_file.h"
#include "stores/store.h"

namespace mis {

// "Complete!", or the error line that says why the file was not written;
// a second line where there is more to say (where a cut file's earlier
// bytes are); before either, a line names the backup an earlier export left.
void reportExport(Console& console, WriteResult result, const WriteNotes& notes);

// Whether `name` is the file that `source` was loaded from only in part.
bool isPartOfSource(FileSystem& files, const std::string& name, const Source& source);

// Whether a file holds every record (a device or a FIFO holds none). The
// file the records were loaded from only in part is left as it is, with
// one line that says so.
template <Store S>
bool outputFile(Console& console, FileSystem& files, const S& store, const Source& source) {
  console.lineDiscard();
  console.printLine("Please input the name of the file:");
  Answer typed = console.readToken();
  if (!typed) {
    // A name too long for memory names no file; back to the Student List.
    console.printLine(answerError(typed.error));
    return false;
  }
  const std::string name = S::kExport == ExportFormat::Text ? typed.text + ".txt" : typed.text;
  if (isPartOfSource(files, name, source)) {
    console.printLine("\aERR: Only part of this file was loaded; it stays as it was.");
    return false;
  }
  WriteResult result;
  WriteNotes notes;
  try {
    if constexpr (S::kExport == ExportFormat::Text) {
      result = writeExportFile(
          files, name, FileMode::Text,
          [&](FileWriter& file) {
            char line[kRecordLineMax];
            store.forEach([&](const Data& record) {
              file.write(std::string_view(line, formatRecordLine(record, line)));
              return true;
            });
          },
          &notes, source.name);
    } else {
      result = writeExportFile(
          files, name, FileMode::Binary,
          [&](FileWriter& file) {
            unsigned char bytes[kRecordSize];
            store.forEach([&](const Data& record) {
              encodeData(record, bytes);
              file.write(std::string_view(reinterpret_cast<const char*>(bytes), kRecordSize));
              return true;
            });
          },
          &notes, source.name);
    }
  } catch (const std::bad_alloc&) {
    result = WriteResult::NoMemory;
  }
  reportExport(console, result, notes);
  return result == WriteResult::Written;
}

}  // namespace mis
