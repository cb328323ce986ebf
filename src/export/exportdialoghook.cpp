#include "export/exportdialoghook.h"

namespace kestrum {

void ExecuteExportDialog(Table& /*dataset*/, const ExportDialogSettings& /*settings*/) {}

} // namespace kestrum
