#pragma once

#include "IPlugAPP.h"
#include "PatternSequencer.h"
#include "SenderChannel.h"
#include "SenderRecord.h"

// The instrument: a monophonic bass voice with a 16-step pattern sequencer.
class Corvane final : public IPlugAPP {
public:
    // Editor tags the audio side's records are addressed to.
    static constexpr int kGridTag = 1;
    static constexpr int kStepTag = 289;
    static constexpr int kPatternTag = 305;

    Corvane();

    void OnParamChange(int index) override;
    void idleCallback() override;

    PatternSequencer& sequencer() { return sequencer_; }
    const PatternSequencer& sequencer() const { return sequencer_; }

    // Channels to the editor (audio thread and parameter dispatch post, idle drains).
    SenderChannel<sender::kValueRecordSize> stepSender;
    SenderChannel<sender::kGridRecordSize> gridSender;
    SenderChannel<sender::kValueRecordSize> patternSender;

private:
    bool switchOn(int index) const { return param(index)->value() == 1.0; }
    void postGridFromEditorThread();

    PatternSequencer sequencer_;
};
