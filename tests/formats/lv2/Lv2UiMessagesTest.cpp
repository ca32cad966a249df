// The messages between the LV2 plug-in and its user interface, on the ports
// of the plug-in run by a lilv host: what the editor sends on the events
// port reaches the instrument, and its records and values come back on the
// notify port.

#include <gtest/gtest.h>

#include <lv2/atom/util.h>
#include <lv2/state/state.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Corvane.h"
#include "EditorCommands.h"
#include "EditorTags.h"
#include "Lv2Messages.h"
#include "Lv2TestHost.h"
#include "ParameterIds.h"
#include "SenderRecord.h"

namespace {

// At 44100 Hz a block lasts about 11.6 ms, so two blocks already cover more than 20 ms.
constexpr uint32_t kBlock = 512;
constexpr int kGateRow = 17;

// Plays the editor's part: it forges messages into the host's queue, runs the plug-in and reads
// back the notifications. Sending only queues a message, so nothing happens until the next run.
class Lv2UiMessages : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host_.instantiate(44100.0, error)) << error;
        lilv_instance_activate(host_.instance());
        // Messages must use the numbers the plug-in was given, so the fixture maps through the
        // host's own table. The lambda captures nothing, which lets it serve as a C callback.
        mapFeature_ = {this, [](LV2_URID_Map_Handle h, const char* uri) {
                           return static_cast<Lv2UiMessages*>(h)->host_.map(uri);
                       }};
        uris_.emplace(&mapFeature_);
    }
    void TearDown() override { lilv_instance_deactivate(host_.instance()); }

    // Runs the plug-in (and its worker) over `blocks` blocks.
    void run(int blocks) {
        for (int i = 0; i < blocks; ++i) {
            std::vector<float> left, right;
            host_.run(kBlock, left, right);
        }
    }
    // The body callback writes the properties while the object is open. The pop must come before
    // another event is queued, or that event would be counted into this object.
    template <class Body> void send(LV2_URID type, Body&& body) {
        LV2_Atom_Forge& forge = host_.queueObject(0);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge, &frame, 0, type);
        body(forge);
        lv2_atom_forge_pop(&forge, &frame);
    }
    void sendEdit(int index, double value) {
        send(uris_->edit, [&](LV2_Atom_Forge& f) {
            lv2_atom_forge_key(&f, uris_->index);
            lv2_atom_forge_int(&f, index);
            lv2_atom_forge_key(&f, uris_->value);
            lv2_atom_forge_double(&f, value);
        });
    }
    void sendCommand(int tag, const editor_command::Bytes& bytes) {
        send(uris_->command, [&](LV2_Atom_Forge& f) {
            lv2_atom_forge_key(&f, uris_->tag);
            lv2_atom_forge_int(&f, tag);
            lv2_atom_forge_key(&f, uris_->data);
            lv2_atom_forge_atom(&f, bytes.size(), uris_->atomChunk);
            lv2_atom_forge_write(&f, bytes.data(), bytes.size());
        });
    }

    // The notified objects of a type, each as its `data` property's atom.
    std::vector<std::vector<uint8_t>> notified(LV2_URID type, int tag = -1) const {
        std::vector<std::vector<uint8_t>> found;
        for (const auto& bytes : host_.notifications()) {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(bytes.data());
            if (!uris_->isObject(object->atom) || object->body.otype != type) continue;
            const LV2_Atom* t = nullptr;
            const LV2_Atom* data = nullptr;
            // A missing property leaves its pointer null; the 0 ends the argument list.
            lv2_atom_object_get(object, uris_->tag, &t, uris_->data, &data, 0);
            if (data == nullptr) continue;
            // A tag of -1 accepts every object of the type that has data; otherwise an object
            // without a tag is passed over.
            if (tag >= 0 && (t == nullptr || reinterpret_cast<const LV2_Atom_Int*>(t)->body != tag))
                continue;
            const auto* body = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(data));
            found.emplace_back(body, body + data->size);
        }
        return found;
    }
    // The pattern the instrument holds, read from the state text it saves.
    Pattern currentPattern() {
        const auto* state = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(host_.instance(), LV2_STATE__interface));
        std::string text;
        const LV2_State_Store_Function store = [](LV2_State_Handle h, uint32_t, const void* value,
                                                  size_t size, uint32_t, uint32_t) {
            // The size counts the closing zero byte, which size - 1 leaves out.
            static_cast<std::string*>(h)->assign(static_cast<const char*>(value), size - 1);
            return LV2_STATE_SUCCESS;
        };
        EXPECT_EQ(state->save(lilv_instance_get_handle(host_.instance()), store, &text, 0, nullptr),
                  LV2_STATE_SUCCESS);
        // A second instrument parses the text, so the pattern is read without touching the running
        // one. It is returned by value, as this instrument ends with the call.
        Corvane copy;
        std::string reason;
        EXPECT_TRUE(copy.loadState(text, reason)) << reason;
        return copy.sequencer().current();
    }

    Lv2TestHost host_{CORVANE_LV2_BUNDLE};
    LV2_URID_Map mapFeature_{};
    std::optional<Lv2MessageUris> uris_;
};

TEST_F(Lv2UiMessages, AnOpeningInterfaceGetsEveryParameterValue) {
    ASSERT_TRUE(host_.setControl("cut_off", 1234.0f));
    run(1);
    // The opening message has no properties; its type alone is the request.
    send(uris_->uiOpen, [](LV2_Atom_Forge&) {});
    run(2);
    const auto values = notified(uris_->values);
    ASSERT_EQ(values.size(), 1u);
    // A Vector body: child size and type, then the doubles.
    ASSERT_EQ(values[0].size(), sizeof(LV2_Atom_Vector_Body) + param::kCount * sizeof(double));
    std::vector<double> v(param::kCount);
    // Copied rather than cast, since a byte buffer does not promise the alignment a double needs.
    std::memcpy(v.data(), values[0].data() + sizeof(LV2_Atom_Vector_Body),
                v.size() * sizeof(double));
    Corvane reference;
    reference.parameterReset();
    reference.param(param::kCutOff)->set(1234.0);
    reference.editorOpenCallback(); // the pattern keys show the current pattern
    for (int i = 0; i < param::kCount; ++i)
        EXPECT_EQ(v[static_cast<std::size_t>(i)], reference.param(i)->value())
            << reference.param(i)->name();
}

TEST_F(Lv2UiMessages, AGridEditChangesThePatternTheInstrumentPlays) {
    const int column = 5;
    // Cells are numbered row by row, 16 to a row: 17 * 16 + 5 = 277.
    const int cell = kGateRow * 16 + column;
    run(4);
    // Notifications from the first runs are dropped, so the last check sees only what follows the
    // edit.
    host_.clearNotifications();
    ASSERT_TRUE(currentPattern().steps[column].gate); // a cleared pattern plays every step
    sendEdit(param::kGridCell0 + cell, 0.0);
    run(10); // past the instrument's 20 ms idle call
    EXPECT_FALSE(currentPattern().steps[column].gate);
    // The next column guards against an edit that clears more than its own cell.
    EXPECT_TRUE(currentPattern().steps[column + 1].gate);
    // The editor drew the cell itself: no grid comes back for it.
    EXPECT_TRUE(notified(uris_->record, tag::kGridRecord).empty());
}

TEST_F(Lv2UiMessages, ACommandActsOnThePatternOnTheWorker) {
    const int column = 2;
    sendEdit(param::kGridCell0 + kGateRow * 16 + column, 0.0);
    run(10);
    // Without a gate switched off first, the clear would have nothing visible to change.
    ASSERT_FALSE(currentPattern().steps[column].gate);
    host_.clearNotifications();
    // A fresh instrument supplies the index of the starting pattern, which fits the host's
    // instance because this test never asks it to switch patterns.
    Corvane probe;
    const int current = PatternSequencer::wrapPattern(probe.sequencer().currentPattern);
    sendCommand(editor_command::kClearPattern, editor_command::encode({current, 0}));
    run(10);
    EXPECT_TRUE(currentPattern().steps[column].gate);
    const auto grids = notified(uris_->record, tag::kGridRecord);
    ASSERT_FALSE(grids.empty());
    // The size is checked first to keep the indexing below within the record.
    ASSERT_EQ(grids.back().size(), sender::kGridRecordSize);
    // The row's cells are 272 to 287, one byte each after the record header, and a cleared pattern
    // has all these gates on.
    for (int c = kGateRow * 16; c < (kGateRow + 1) * 16; ++c)
        EXPECT_EQ(grids.back()[sender::kHeaderSize + std::size_t(c)], 1) << "cell " << c;
}

} // namespace
