// The testing API of the open-file dialog.
#include <hostwin/testing.h>

#include "open_file.h"
#include "core/runtime.h"

namespace hostwin::testing {

void ScriptOpenFileAnswer(const OpenFileAnswer &answer) {
    core::Init();
    comdlg::ScriptedAnswers().push_back(answer);
}

const std::vector<OpenFileRequest> &OpenFileRequests() {
    return comdlg::Requests();
}

} // namespace hostwin::testing
