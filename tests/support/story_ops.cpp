/*
 * Builds opcodes as raw bytes in the layout the interpreter reads: an opcode byte, then
 * little-endian numbers and text fields of fixed width. Each builder returns one opcode, and
 * LoadOps joins them behind a zeroed header and hands the result to the interpreter.
 */
#include "tests/support/story_ops.h"

#include "scenario/interpreter.h"

namespace {
void PutField(OpBytes* b, const std::string& text, size_t width) {
    // Pads with zeros and cuts what is too long: "ab" in 8 bytes leaves six zeros, while a text
    // that fills the width has no terminator.
    for (size_t i = 0; i < width; ++i) b->push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
void Put16(OpBytes* b, int16_t v) {
    b->push_back(static_cast<uint8_t>(v & 0xFF));
    b->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(OpBytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

OpBytes MessageOp(uint32_t number, const std::string& voice, int16_t character,
                  const std::vector<std::string>& lines) {
    // Missing lines become empty fields, so the size is fixed: 1 + 4 + 8 + 2 + 4 * 64 = 271 bytes.
    OpBytes b{static_cast<uint8_t>(OpMessage)};
    Put32(&b, number);
    PutField(&b, voice, 8);
    Put16(&b, character);
    for (size_t i = 0; i < 4; ++i) PutField(&b, i < lines.size() ? lines[i] : "", 64);
    return b;
}

OpBytes NameOp(const std::string& name) {
    OpBytes b{static_cast<uint8_t>(OpName)};
    PutField(&b, name, 24);
    return b;
}

OpBytes WindowOffOp() { return {static_cast<uint8_t>(OpWindowOff), 0}; }

OpBytes SelectOp(const SelectOperand& s) {
    OpBytes b{static_cast<uint8_t>(OpSelect)};
    Put32(&b, s.id);
    // The count is written as given, not taken from texts, so a test can make the two differ.
    Put16(&b, s.count);
    for (size_t i = 0; i < 5; ++i) Put16(&b, i < s.colours.size() ? s.colours[i] : 0);
    PutField(&b, s.conditions, 64);
    for (size_t i = 0; i < 5; ++i) PutField(&b, i < s.texts.size() ? s.texts[i] : "", 64);
    return b;
}

OpBytes HaltOp() { return {static_cast<uint8_t>(OpHalt), 0}; }

void LoadOps(const std::vector<OpBytes>& ops) {
    OpBytes script(kScriptHeaderSize, 0);
    for (const OpBytes& op : ops) script.insert(script.end(), op.begin(), op.end());
    SetScriptBytes(script.data(), script.size());
}
