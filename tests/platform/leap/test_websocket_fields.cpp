// Frames from services that leave hand or finger fields out: what the decoder derives, and what
// still drops a frame. The older service's frame is a real one, as its built-in server sent it.

#include "platform/leap/LeapWebSocketProtocol.h"
#include "TrackingSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace websocket = Leap::websocket;
using Leap::Vector;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, which the id
// check below then catches.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces every match, not just the first, and $1 in the replacement inserts the first captured
// group.
std::string edit(std::string text, const char* pattern, const char* with) {
    return std::regex_replace(text, std::regex(pattern), with);
}

}  // namespace

TEST(WebSocketFrames, MissingFieldsAreDerivedAndOnlyHandlessFramesDropped) {
    // No palmWidth, carpPosition, btipPosition, bases or arm; ids 310 .. 314 of hand 31.
    const std::string older = readFile(tracking_test::sourceFile(tracking_test::OLDER_SERVICE_FRAME));
    // Without id 312 the edits keyed on it would change nothing, and those rows would test the
    // unedited frame.
    ASSERT_NE(older.find("\"id\":312"), std::string::npos);
    // Removes every finger's type, so the decoder has to infer types from the finger ids; the next
    // assertion makes sure at least one type was really removed.
    const std::string untyped = edit(older, R"(,"type":[0-4])", "");
    ASSERT_NE(untyped, older);
    const std::string current =
        readFile(tracking_test::sourceFile("tests/fuzz/corpus/fuzz_websocket/standalone-one-hand.json"));
    // Joints may be clamped but must stay within MAX_COORDINATE; the check below allows
    // |coordinate| up to far + 1, which is that limit.
    const float far = websocket::MAX_COORDINATE - 1.0f;
    struct Row {
        const char* name;
        std::string text;
        // Must equal decode's error text exactly; palmWidth is only checked for rows that are
        // kept.
        const char* dropped;  // the reason, or nullptr when kept
        float palmWidth;
    } rows[] = {
        {"older service", older, nullptr, 88.43f},
        {"older service without types", untyped, nullptr, 88.43f},
        {"a type from another hand's id", edit(untyped, R"("id":312)", "\"id\":322"), "hand without five fingers", 0},
        {"two types from the ids", edit(untyped, R"("id":312)", "\"id\":311"), "two fingers of one type", 0},
        {"a finger without its knuckle",
         edit(older, R"("mcpPosition":\[[^\]]*\],("pipPosition":\[[^\]]*\],[^{]*"type":3))", "$1"),
         "hand without five fingers", 0},
        {"a hand without direction", edit(older, R"("direction":\[[^\]]*\],"grabStrength")", "\"grabStrength\""),
         "hand field missing", 0},
        {"a palm width of 0", edit(older, R"("palmNormal")", "\"palmWidth\":0,\"palmNormal\""), "palm width", 0},
        {"all knuckles in one place", edit(older, R"("mcpPosition":\[[^\]]*\])", "\"mcpPosition\":[1,150,2]"), nullptr,
         websocket::MIN_DERIVED_PALM_WIDTH},
        {"knuckles at the limits",
         edit(edit(older, R"("mcpPosition":\[[^\]]*\](,"pipPosition[^{]*"type":1))",
                   "\"mcpPosition\":[-99999,-99999,99999]$1"),
              R"("mcpPosition":\[[^\]]*\](,"pipPosition[^{]*"type":4))", "\"mcpPosition\":[99999,99999,-99999]$1"),
         nullptr, websocket::MAX_DERIVED_PALM_WIDTH},
        {"current service", current, nullptr, 85.0f},
    };
    // Rows that should be dropped check the exact reason and skip the hand checks, since the
    // message holds no usable frame.
    for (const Row& row : rows) {
        websocket::Message m;
        std::string error;
        const bool kept = websocket::decode(row.text, m, error);
        if (row.dropped) {
            EXPECT_FALSE(kept) << row.name;
            EXPECT_EQ(error, row.dropped) << row.name;
            continue;
        }
        ASSERT_TRUE(kept) << row.name << ": " << error;
        ASSERT_EQ(m.frame.hands.size(), 1u) << row.name;
        const Leap::RawHand& h = m.frame.hands[0];
        EXPECT_NEAR(h.palmWidth, row.palmWidth, 0.01f) << row.name;
        for (const Leap::RawFinger& f : h.fingers)
            for (const Vector& j : f.joints)
                EXPECT_TRUE(j.isValid() && std::fabs(j.x) <= far + 1 && std::fabs(j.y) <= far + 1 &&
                            std::fabs(j.z) <= far + 1)
                    << row.name;
        // The recorded positions below hold only for the two unedited older frames, since the
        // other rows move or remove joints.
        if (row.text != older && row.text != untyped) continue;
        // By type, as recorded: the index's tip is its tipPosition, the thumb's knuckle its mcp.
        const Leap::RawFinger& thumb = h.fingers[0];
        const Leap::RawFinger& index = h.fingers[1];
        EXPECT_EQ(index.type, 1) << row.name;
        // joints[4] is the tip; for the index it must equal the recorded tipPosition.
        EXPECT_NEAR(index.joints[4].x, -12.5668f, 1e-3f) << row.name;
        EXPECT_NEAR(index.joints[4].z, -21.7344f, 1e-3f) << row.name;
        EXPECT_NEAR(thumb.joints[1].z, 94.5645f, 1e-3f) << row.name;
        // The thumb gets no separate metacarpal base, so its first two joints are the same point.
        EXPECT_EQ(thumb.joints[0], thumb.joints[1]) << row.name;
        EXPECT_NEAR(index.width, 18.8055f, 1e-3f) << row.name;
        // The index's metacarpal runs back along the hand, as long as a real one (74 mm here).
        const Vector metacarpal = index.joints[1] - index.joints[0];
        EXPECT_NEAR(metacarpal.magnitude(), 74.08f, 0.05f) << row.name;
        // A dot product above 0.9999 puts the metacarpal within about 0.8 degrees of the hand
        // direction, because acos(0.9999) is about 0.0141 rad.
        EXPECT_GT(metacarpal.normalized().dot(h.direction), 0.9999f) << row.name;
    }
}
