#pragma once
// The desktop's standard open and save dialogs on Qt: a modal QFileDialog filled from the record
// the caller gives, and the choice written back into it as the desktop writes it.

#include "platform/desktop/desktop_services.h"

namespace platform {

enum class FileDialogKind { Open, Save };

// 1 when a file was chosen, 0 when not; *error then holds the desktop's code of the failure, or
// 0 for a cancel.
qint32 RunFileDialog(OpenFileName& record, FileDialogKind kind, qint32* error);

}  // namespace platform
