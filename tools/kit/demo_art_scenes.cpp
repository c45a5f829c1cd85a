/*
 * Paints the demo set's backgrounds, characters, event pictures, thumbnails, wipe masks and
 * opening stills from shapes and fixed tables, and returns them as named BMP members. PaintPlace
 * turns a kPlaces row into a scene; the event painter puts two figures on such a scene, thumbnails
 * shrink the event pictures, and the opening stills add captions. No randomness or changing state
 * is involved, so painting the same row twice gives the same pixels. Table order matters: events
 * and opening stills pick their places by index, and each list of members follows its table.
 */
#include "tools/kit/demo_art_scenes.h"

#include <cstdio>
#include <string>

#include "tools/kit/demo_paint.h"
#include "tools/kit/kit_text.h"

using namespace demo_paint;

namespace {

// Weighted average of two colours, t parts of b in a total of "of". Keep 0 <= t <= of and of above
// zero, or the narrowing to a byte wraps. Division truncates: mixing 60 with 0 at 1 of 3 gives 60
// * 2 / 3 = 40.
KitRgb Mix(KitRgb a, KitRgb b, int32_t t, int32_t of) {
    auto m = [t, of](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * (of - t) + y * t) / of); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Fills an ellipse by testing each point of its bounding box, with the ellipse equation multiplied
// out so that nothing is divided. The products need 64 bits: the lighthouse hill, 520 by 200,
// compares against 520 * 520 * 200 * 200, about 10.8 thousand million. Points past the canvas edge
// are left to CanvasPlot, and that hill has many.
void Disc(KitCanvas& c, int32_t cx, int32_t cy, int32_t rx, int32_t ry, KitRgb colour, uint8_t level = 255) {
    for (int32_t dy = -ry; dy <= ry; ++dy)
        for (int32_t dx = -rx; dx <= rx; ++dx)
            if (int64_t{dx} * dx * ry * ry + int64_t{dy} * dy * rx * rx <= int64_t{rx} * rx * ry * ry)
                CanvasPlot(c, cx + dx, cy + dy, colour, level);
}

// A scene: sky, sea or ground, and a few shapes, by the kind of place.
struct Place {
    const char* name;
    KitRgb skyTop, skyLow, ground;
    // The row where sky meets ground. The far houses, the sun and the sea are placed from it; the
    // other shapes have fixed rows and don't follow a change here.
    int32_t horizon;
    int32_t kind;  // 0 harbour, 1 street, 2 lighthouse, 3 shore, 4 room
    const char* caption;
};

// Referred to by position: kEvents stores indices into this table and DemoOpeningFiles takes the
// first four rows. Append new places at the end, or those pictures change their scene.
const Place kPlaces[] = {
    {"PICTURE/BG/bg001a.bmp", {120, 180, 235}, {230, 240, 250}, {60, 110, 170}, 360, 0, "港"},
    {"PICTURE/BG/bg002a.bmp", {140, 190, 240}, {250, 230, 200}, {170, 150, 120}, 330, 1, "坂道"},
    {"PICTURE/BG/bg003a.bmp", {90, 150, 220}, {220, 230, 245}, {80, 130, 90}, 400, 2, "灯台"},
    {"PICTURE/BG/bg004a.bmp", {60, 50, 110}, {250, 150, 100}, {40, 60, 110}, 380, 3, "夕暮れの浜"},
    {"PICTURE/BG/bg004c.bmp", {10, 14, 40}, {40, 50, 100}, {16, 24, 60}, 380, 3, "夜の浜"},
    {"PICTURE/BG/bg005a.bmp", {230, 210, 180}, {250, 240, 220}, {150, 110, 80}, 440, 4, "部屋"},
};

KitCanvas PaintPlace(const Place& p) {
    KitCanvas c = MakeCanvas(800, 600, p.ground, 255);
    CanvasVerticalGradient(c, 0, 0, 800, p.horizon, p.skyTop, p.skyLow);
    // The ground darkens towards the bottom edge, ending at two thirds of its own colour.
    CanvasVerticalGradient(c, 0, p.horizon, 800, 600 - p.horizon, p.ground, Mix(p.ground, KitRgb{0, 0, 0}, 1, 3));
    switch (p.kind) {
        case 0:  // harbour: a pier, two boats and houses on the far shore
            // Heights cycle through 40, 54 and 68, and the top moves up by the same amount, so
            // each house stands exactly on the horizon.
            for (int32_t k = 0; k < 9; ++k)
                CanvasFillRect(c, 40 + 85 * k, p.horizon - 40 - (k % 3) * 14, 60, 40 + (k % 3) * 14,
                               Mix(KitRgb{230, 200, 170}, KitRgb{200, 90, 70}, k % 4, 4));
            CanvasFillRect(c, 0, 470, 420, 24, KitRgb{110, 80, 50});
            for (int32_t k = 0; k < 6; ++k) CanvasFillRect(c, 20 + 70 * k, 494, 10, 106, KitRgb{80, 60, 40});
            Disc(c, 600, 440, 90, 18, kWhite);
            CanvasFillRect(c, 596, 340, 6, 100, KitRgb{90, 70, 50});
            break;
        case 1:  // a street climbing to the right, houses on both sides
            // One column at a time, the road's top edge climbs a row every four pixels, from 560
            // at the left to 361 at the right. Top and height always add up to 600, so the strip
            // reaches the bottom of the picture.
            for (int32_t x = 0; x < 800; ++x) CanvasFillRect(c, x, 560 - x / 4, 1, 40 + x / 4, KitRgb{190, 180, 160});
            for (int32_t k = 0; k < 5; ++k) {
                // Each house starts 20 rows higher and is 40 shorter than the one before, so its
                // foot rises by 60: 500, 440, 380, 320, 260.
                int32_t x = 20 + 160 * k, top = 200 - k * 20;
                CanvasFillRect(c, x, top, 120, 300 - k * 40, Mix(kCream, KitRgb{150, 120, 100}, k, 5));
                CanvasFillRect(c, x + 30, top + 40, 24, 30, KitRgb{110, 150, 200});
                CanvasFillRect(c, x + 70, top + 40, 24, 30, KitRgb{110, 150, 200});
            }
            break;
        case 2:  // the lighthouse on its hill
            Disc(c, 400, 600, 520, 200, KitRgb{70, 120, 80});
            // Painted after the hill because its foot, at row 420, lies slightly below the hill's
            // edge there (about 405 to 414); the overlap leaves no gap.
            CanvasFillRect(c, 520, 120, 70, 300, kWhite);
            for (int32_t k = 0; k < 4; ++k) CanvasFillRect(c, 520, 150 + 70 * k, 70, 24, KitRgb{210, 70, 60});
            CanvasFillRect(c, 510, 96, 90, 28, KitRgb{60, 60, 70});
            Disc(c, 555, 110, 16, 10, KitRgb{255, 230, 120});
            break;
        case 3:  // the shore: the sea, a sun or moon and the sand
            // The disc reaches 50 rows below the horizon and the sea painted next covers that
            // part, so it must come first. A sky top with red under 30 selects the pale moon:
            // bg004c has 10, while bg004a has 60 and gets the orange sun.
            Disc(c, 560, p.horizon - 10, 60, 60, p.skyTop.r < 30 ? KitRgb{240, 240, 210} : KitRgb{255, 190, 110});
            CanvasFillRect(c, 0, p.horizon, 800, 90, Mix(p.ground, p.skyLow, 1, 4));
            for (int32_t k = 0; k < 12; ++k)
                CanvasFillRect(c, 60 * k + 10, p.horizon + 20 + 6 * (k % 3), 30, 2, p.skyLow);
            CanvasVerticalGradient(c, 0, p.horizon + 90, 800, 600 - p.horizon - 90, KitRgb{220, 200, 150},
                                   KitRgb{180, 150, 100});
            break;
        // Any kind without a case of its own ends here, not just 4.
        default:  // a room: a window, a shelf and a desk
            CanvasFillRect(c, 90, 90, 260, 200, KitRgb{140, 190, 240});
            CanvasFrameRect(c, 90, 90, 260, 200, 10, KitRgb{120, 90, 60});
            CanvasFillRect(c, 215, 90, 10, 200, KitRgb{120, 90, 60});
            CanvasFillRect(c, 470, 120, 240, 260, KitRgb{130, 95, 60});
            for (int32_t k = 0; k < 3; ++k) CanvasFillRect(c, 480, 150 + 80 * k, 220, 8, KitRgb{90, 60, 40});
            CanvasFillRect(c, 0, 470, 800, 30, KitRgb{120, 80, 50});
            break;
    }
    return c;
}

// A character: a figure centred in 400 x 600, the same outline for every
// expression (the expressions share their mask), the face changing.
struct Person {
    KitRgb hair, coat;
    bool longHair;
};

// Expression 0 smiling, 1 surprised, 2 sad.
KitCanvas PaintPerson(const Person& p, int32_t expression) {
    // Starts fully clear, so only what is painted becomes part of the mask that DemoCharMembers
    // takes from this canvas.
    KitCanvas c = MakeCanvas(400, 600, KitRgb{0, 0, 0}, 0);
    const KitRgb skin{252, 226, 204};
    // Body and arms.
    CanvasRoundRect(c, 90, 300, 220, 300, 60, 3, p.coat, Mix(p.coat, KitRgb{0, 0, 0}, 1, 2));
    CanvasFillRect(c, 170, 270, 60, 40, skin);
    // Hair behind the head, then the face.
    if (p.longHair) CanvasRoundRect(c, 100, 100, 200, 300, 60, 0, p.hair, p.hair);
    // The later layers overlap the earlier ones: the head hides the top of the neck, and the
    // fringe hides the top of the face. Every facial feature below lies inside this disc, which is
    // what keeps the outline equal for all expressions; a feature reaching past it would be cut by
    // the shared mask.
    Disc(c, 200, 190, 98, 110, p.hair);
    Disc(c, 200, 210, 82, 92, skin);
    CanvasRoundRect(c, 112, 110, 176, 56, 26, 0, p.hair, p.hair);  // fringe
    // Eyes, brows and mouth by expression.
    const KitRgb eye{50, 40, 60};
    if (expression == 1) {
        Disc(c, 165, 215, 13, 17, kWhite);
        Disc(c, 235, 215, 13, 17, kWhite);
        Disc(c, 165, 217, 7, 9, eye);
        Disc(c, 235, 217, 7, 9, eye);
        Disc(c, 200, 272, 10, 13, KitRgb{170, 60, 70});
    } else {
        Disc(c, 165, 218, 11, 14, eye);
        Disc(c, 235, 218, 11, 14, eye);
        Disc(c, 168, 213, 4, 4, kWhite);
        Disc(c, 238, 213, 4, 4, kWhite);
    }
    if (expression == 0) {
        // The curve lifts the ends of the mouth: row 272 in the middle, 272 - 484 / 40 = 260 at x
        // = 22 either way. The sad mouth adds its term instead, so its ends drop from 268 to 276.
        for (int32_t x = -22; x <= 22; ++x) CanvasFillRect(c, 200 + x, 272 - x * x / 40, 1, 4, KitRgb{170, 60, 70});
        Disc(c, 140, 250, 14, 7, KitRgb{250, 180, 180});
        Disc(c, 260, 250, 14, 7, KitRgb{250, 180, 180});
    }
    if (expression == 2) {
        for (int32_t x = -18; x <= 18; ++x) CanvasFillRect(c, 200 + x, 268 + x * x / 40, 1, 3, KitRgb{150, 70, 80});
        for (int32_t k = 0; k < 18; ++k) {
            CanvasPlot(c, 150 + k, 192 + k / 3, p.hair);
            CanvasPlot(c, 250 - k, 192 + k / 3, p.hair);
        }
    }
    return c;
}

const Person kRio{{200, 90, 60}, {90, 140, 200}, true};
const Person kKanata{{60, 80, 160}, {230, 230, 220}, false};

// An event picture: a scene with the two characters' shapes; variants
// change the light.
KitCanvas PaintEvent(int32_t variant, int32_t place) {
    const Place& p = kPlaces[place];
    KitCanvas c = PaintPlace(p);
    if (variant > 0) {
        // Done before the figures are painted, so they keep their own colours in every variant. At
        // variant 1 a red of 100 becomes (100 * 3 + 255) / 4 = 138.
        for (size_t i = 0; i < c.pixels.size(); ++i) c.pixels[i] = Mix(c.pixels[i], KitRgb{255, 170, 90}, variant, 4);
    }
    Disc(c, 300, 420, 70, 150, kRio.coat);
    Disc(c, 300, 270, 55, 60, kRio.hair);
    Disc(c, 500, 420, 70, 150, kKanata.coat);
    Disc(c, 500, 270, 55, 60, kKanata.hair);
    return c;
}

// A thumbnail: the picture scaled to 116 x 85 by averaging.
KitCanvas Thumbnail(const KitCanvas& big) {
    KitCanvas t = MakeCanvas(116, 85, KitRgb{0, 0, 0}, 255);
    for (int32_t y = 0; y < 85; ++y)
        for (int32_t x = 0; x < 116; ++x) {
            // Each box ends where the next begins, so every source pixel is counted once even
            // though the sizes don't divide. From a width of 800, column 0 averages pixels 0 to 5
            // and column 1 pixels 6 to 12. The source must be at least 116 x 85, or a box could be
            // empty and n zero.
            int32_t x0 = x * big.width / 116, x1 = (x + 1) * big.width / 116;
            int32_t y0 = y * big.height / 85, y1 = (y + 1) * big.height / 85;
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int32_t yy = y0; yy < y1; ++yy)
                for (int32_t xx = x0; xx < x1; ++xx) {
                    const KitRgb& p = big.pixels[static_cast<size_t>(yy) * big.width + xx];
                    r += p.r, g += p.g, b += p.b, ++n;
                }
            CanvasPlot(t, x, y,
                       KitRgb{static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n)});
        }
    CanvasFrameRect(t, 0, 0, 116, 85, 1, kCream);
    return t;
}

// The event pictures of the story, by code and variant (gallery picture p
// variant v is "ev" + code, the codes of the gallery's page 0).
struct EventPicture {
    int32_t code, variant;
    int32_t place;  // the scene of kPlaces it happens in
};
// Both the event pictures and their thumbnails are made from these rows, which keeps the two sets
// in step. The code only forms the file name (10 gives "ev0010"); the variant is read from its own
// column, never worked out from the code.
const EventPicture kEvents[] = {
    {10, 0, 0},  {20, 0, 5},  {21, 1, 5},  {80, 0, 2},  {81, 1, 3},
    {190, 0, 4}, {370, 0, 2}, {371, 1, 3}, {580, 0, 0}, {581, 1, 0},
};

// A transition mask: grey levels that a wipe steps through.
KitCanvas TransMask(int32_t kind) {
    // The kind is the position of the mask's name in DemoEvent3Members, so the cases and that list
    // must keep the same order.
    KitCanvas c = MakeCanvas(800, 600, KitRgb{0, 0, 0}, 255);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            int32_t v = 0;
            int32_t dx = x - 400, dy = y - 300;
            // The corner at (0, 0) gives 160000 + 90000, which maps to exactly 255. Every case
            // stays within 0 to 255, so the cast to a byte loses nothing; the straight wipes
            // divide by 599 and 799 to reach 255 on the last row or column.
            int32_t d2 = dx * dx + dy * dy;  // up to 250000
            switch (kind) {
                case 0: v = d2 * 255 / 250000; break;          // circle close: the rim first
                case 1: v = 255 - d2 * 255 / 250000; break;    // circle open: the middle first
                case 2: v = y * 255 / 599; break;              // down
                case 3: v = 255 - x * 255 / 799; break;        // left
                case 4: v = x * 255 / 799; break;              // right
                default: v = 255 - y * 255 / 599; break;       // up
            }
            uint8_t g = static_cast<uint8_t>(v);
            c.pixels[static_cast<size_t>(y) * 800 + x] = {g, g, g};
        }
    return c;
}

// A grey picture as the 8-bit grey-ramp BMP the masks are.
std::vector<uint8_t> GreyOf(const KitCanvas& c) {
    std::vector<uint8_t> levels(c.pixels.size());
    // Red alone stands for the grey level, which holds only while the three channels are equal, as
    // TransMask makes them.
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = c.pixels[i].r;
    return MakeGreyMask(c.width, c.height, levels.data());
}

// The face cut-in: a close-up of Rio, 200 x 300, in a rounded frame.
KitCanvas CutIn() {
    KitCanvas c = MakeCanvas(200, 300, KitRgb{0, 0, 0}, 0);
    CanvasRoundRect(c, 0, 0, 200, 300, 24, 4, KitRgb{250, 236, 220}, kGold);
    Disc(c, 100, 150, 80, 100, kRio.hair);
    Disc(c, 100, 170, 66, 80, KitRgb{252, 226, 204});
    Disc(c, 72, 170, 9, 12, KitRgb{50, 40, 60});
    Disc(c, 128, 170, 9, 12, KitRgb{50, 40, 60});
    for (int32_t x = -16; x <= 16; ++x) CanvasFillRect(c, 100 + x, 218 - x * x / 30, 1, 3, KitRgb{170, 60, 70});
    return c;
}

}  // namespace

std::vector<KitMember> DemoBgMembers() {
    std::vector<KitMember> out;
    for (const Place& p : kPlaces) out.push_back({p.name, CanvasBmp24(PaintPlace(p))});
    return out;
}

std::vector<KitMember> DemoCharMembers() {
    std::vector<KitMember> out;
    struct Who {
        const char* stem;  // "ch110": the pictures "ch11001" to "ch11003" share "ch110a.bmp"
        const Person* person;
    } who[] = {{"ch110", &kRio}, {"ch120", &kKanata}};
    for (const Who& w : who) {
        for (int32_t e = 0; e < 3; ++e) {
            KitCanvas c = PaintPerson(*w.person, e);
            char name[40];
            std::snprintf(name, sizeof name, "PICTURE/CHAR/%s%02d.bmp", w.stem, e + 1);
            // The first expression supplies the mask for all three, and it goes in ahead of the
            // pictures that use it. The cut-in below has the opposite order, picture first.
            if (e == 0) out.push_back({std::string("PICTURE/CHAR/") + w.stem + "a.bmp", CanvasMaskBmp(c)});
            out.push_back({name, CanvasBmp24(c)});
        }
    }
    KitCanvas cut = CutIn();
    out.push_back({"PICTURE/CHAR/ct0001.bmp", CanvasBmp24(cut)});
    out.push_back({"PICTURE/CHAR/ct0001a.bmp", CanvasMaskBmp(cut)});
    return out;
}

std::vector<KitMember> DemoEventMembers() {
    std::vector<KitMember> out;
    for (const EventPicture& e : kEvents) {
        char name[40];
        std::snprintf(name, sizeof name, "PICTURE/EVENT/ev%04d.bmp", e.code);
        out.push_back({name, CanvasBmp24(PaintEvent(e.variant, e.place))});
    }
    out.push_back({"PICTURE/EVENT/black.bmp", CanvasBmp24(MakeCanvas(800, 600, KitRgb{0, 0, 0}, 255))});
    return out;
}

std::vector<KitMember> DemoEvent3Members() {
    std::vector<KitMember> out;
    out.push_back({"PICTURE/EVENT/white1.bmp", CanvasBmp24(MakeCanvas(800, 600, kWhite, 255))});
    const char* masks[] = {"trans_circle_close", "trans_circle_open", "trans_down",
                           "trans_left",         "trans_right",       "trans_up"};
    // These go through GreyOf to become 8-bit greys, unlike the white picture above, which is
    // 24-bit colour.
    for (int32_t k = 0; k < 6; ++k)
        out.push_back({std::string("PICTURE/EVENT/") + masks[k] + ".bmp", GreyOf(TransMask(k))});
    return out;
}

std::vector<KitMember> DemoThumbnailMembers() {
    std::vector<KitMember> out;
    for (const EventPicture& e : kEvents) {
        char name[40];
        std::snprintf(name, sizeof name, "PICTURE/SEET/ev%04d.bmp", e.code);
        // The event is painted again at full size and then reduced, so a change to PaintEvent
        // reaches the thumbnail too.
        out.push_back({name, CanvasBmp24(Thumbnail(PaintEvent(e.variant, e.place)))});
    }
    return out;
}

std::vector<KitMember> DemoOpeningFiles() {
    std::vector<KitMember> out;
    const char* captions[] = {"潮風の町", "灯台の見える丘", "約束の浜辺", "そして、夏が来る"};
    for (int32_t k = 0; k < 4; ++k) {
        // Takes places 0 to 3, the harbour to the evening shore, and names the files from 1: place
        // 0 becomes "1.bmp".
        KitCanvas c = PaintPlace(kPlaces[k]);
        CanvasJTextCentred(c, 0, 240, 800, 80, 48, captions[k], kWhite, &kOutline);
        out.push_back({"PICTURE/OPENING/" + std::to_string(k + 1) + ".bmp", CanvasBmp24(c)});
    }
    return out;
}
