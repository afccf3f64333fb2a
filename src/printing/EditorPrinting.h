#pragma once

#include "rules/PrintOuts.h"

namespace mv {

class DialogService;
class TFInsertSchet;
class TFPrintOffsets;
class TFReports;

// The document editor's controls as the print-outs read them, taken through
// the editor's mapping.
EditorContent editorContent(const TFInsertSchet &editor);

// Connects the editor's panel "Вывод документов на экран" to the
// print-outs, and its printer calibration request to the offsets dialog.
void connectEditorPrinting(TFInsertSchet &editor, TFReports &reports, TFPrintOffsets &offsets,
                           DialogService &dialogs);

} // namespace mv
