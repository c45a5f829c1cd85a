// Helpers for the tests of the flow opcodes: a fixture that runs scripts
// against the headless platform and the recorders, and opcodes built byte by
// byte where the assembler would refuse what a test needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "screens/sys_data.h"
#include "tests/support/script_fixture.h"

using Bytes = std::vector<uint8_t>;

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        InstallFakeClock();
        InstallRecorders();
        ScenarioInit();
    }
    void TearDown() override {
        RemoveRecorders();
        RemoveFakeClock();
        ScenarioInit();
        SettingsBlock.effectsOn = 0;
        GameState = 0;
    }
};

// Instructions assembled from source, without the file header.
Bytes Code(const std::string& source);
void Put32(Bytes* b, uint32_t v);
// An opcode with one text operand written as is (the assembler would refuse
// some of the texts the tests need).
Bytes TextOp(int op, const std::string& text, int width, int padBytes = 0);
Bytes ShortOp(int op, int16_t a);

struct Clause {
    std::string condition;
    Bytes body;
    int64_t lengthAdjust = 0;  // added to the clause's length field
};

// A conditional block built byte by byte.
Bytes IfBlock(const std::vector<Clause>& clauses, int64_t totalAdjust = 0);
Bytes Cat(std::initializer_list<Bytes> parts);
// Loads code behind an empty file header, as a script load would.
void LoadCode(const Bytes& code);

// Sets flag 200: the mark a body leaves when it runs.
extern const Bytes kSetMarker;
