#include "creation/creation_run.h"

#include "creation/creation_sequence.h"

namespace parceldb {

void runCreation(StatementExecutor& executor, CreationProgress& progress) {
    for (const SequenceStep& step : creationSequence()) {
        executor.execute(step.statement);
        if (step.finishesTable != 0) {
            progress.setProgressCaption(step.finishesTable, kProgressCaptions[step.finishesTable - 1]);
        }
    }
    progress.showCompletionMessage(kCompletionMessage);
    progress.closeMainWindow();
}

}  // namespace parceldb
