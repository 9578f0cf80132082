// The screen-only driver: the picture's pixels in, key presses out. See screen_driver.hpp.
#include "screen_driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace hr::screen {

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixel(const Image& im, int x, int y) {
    const std::uint8_t* p = im.rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
}

int luma(Rgb c) { return (2126 * c.r + 7152 * c.g + 722 * c.b) / 10000; }

// Asphalt: grey, a little blue, neither dark shade nor bright paint.
bool asphalt(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi - lo < 34 && hi > 78 && hi < 185 && c.b + 10 >= c.r;
}
// The edge lines and their shoulder, and whatever is as bright (snow, sand): light and not strongly
// coloured.
bool bright(Rgb c) { return c.r > 190 && c.g > 180 && c.b > 125; }

// The interface is laid out on a 1280 x 720 reference, scaled to fit the window and centred.
struct Layout {
    double s = 1, x0 = 0, y0 = 0;
    explicit Layout(const Image& im) {
        s = std::min(im.width / 1280.0, im.height / 720.0);
        x0 = (im.width - 1280.0 * s) / 2;
        y0 = (im.height - 720.0 * s) / 2;
    }
    int px(double x) const { return static_cast<int>(x0 + x * s); }
    int py(double y) const { return static_cast<int>(y0 + y * s); }
};

// Where the interface covers the road's sides, in reference pixels: the steering buttons, the pedals and
// the speedometer, the lane buttons, the ad banner. Rows there are not read on that side.
struct Box {
    double x0, y0, x1, y1;
};
constexpr std::array<Box, 6> kCovered{{
    {0, 540, 340, 720},      // < >
    {955, 495, 1280, 720},   // BRAKE, GAS
    {1005, 415, 1280, 500},  // the speedometer
    {0, 280, 200, 400},      // < LANE
    {1080, 280, 1280, 400},  // LANE >
    {470, 660, 810, 720},    // the banner
}};

bool covered(const Layout& l, int x, int y) {
    for (const Box& b : kCovered)
        if (x >= l.px(b.x0) && x < l.px(b.x1) && y >= l.py(b.y0) && y < l.py(b.y1)) return true;
    return false;
}

// Solves the 3 x 3 system m * v = r; false when it is singular.
bool solve3(std::array<std::array<double, 3>, 3> m, std::array<double, 3> r, std::array<double, 3>& v) {
    for (int c = 0; c < 3; ++c) {
        int p = c;
        for (int i = c + 1; i < 3; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[p][c])) p = i;
        if (std::fabs(m[p][c]) < 1e-12) return false;
        std::swap(m[p], m[c]);
        std::swap(r[p], r[c]);
        for (int i = 0; i < 3; ++i) {
            if (i == c) continue;
            const double f = m[i][c] / m[c][c];
            for (int j = 0; j < 3; ++j) m[i][j] -= f * m[c][j];
            r[i] -= f * r[c];
        }
    }
    for (int i = 0; i < 3; ++i) v[i] = r[i] / m[i][i];
    return true;
}

struct Row {
    double y, left, right;
};

// The inner side of an edge line, scanning from one side of the row towards the other: the first place
// where bright paint gives way to a good run of asphalt. -1 when there is none.
int edgeFrom(const Image& im, const Layout& l, int y, int step, int run) {
    const int w = im.width;
    int x = step > 0 ? 0 : w - 1;
    const int end = step > 0 ? w - run : run;
    int lastBright = -1000;
    for (; step > 0 ? x < end : x > end; x += step) {
        if (covered(l, x, y)) {
            lastBright = -1000;
            continue;
        }
        const Rgb c = pixel(im, x, y);
        if (bright(c)) {
            lastBright = x;
            continue;
        }
        if (!asphalt(c) || std::abs(x - lastBright) > 3) continue;
        int n = 0;
        for (int k = 0; k < run; ++k) n += asphalt(pixel(im, x + step * k, y)) ? 1 : 0;
        if (n * 10 >= run * 8) return x;
    }
    return -1;
}

}  // namespace

double RoadView::centreAt(double width) const {
    if (width <= 0) return 0;
    return (heading + offset * width + bend / width) / width;
}

double RoadView::seenCentre(double width) const {
    // The rows nearer than that width and the rows farther, five of each closest to it: the median centre
    // of each, and between them in proportion to the distance (the inverse of the width).
    struct Seen {
        double width, centre;
    };
    std::vector<Seen> nearer, farther;
    for (const Row& r : read) {
        const double w = r.right - r.left;
        if (w <= 0) continue;
        (w >= width ? nearer : farther).push_back({w, ((r.left + r.right) / 2.0 - pictureWidth / 2.0) / w});
    }
    auto median = [width](std::vector<Seen>& rows, Seen& out) {
        if (rows.empty()) return false;
        std::sort(rows.begin(), rows.end(), [width](const Seen& a, const Seen& b) {
            return std::fabs(a.width - width) < std::fabs(b.width - width);
        });
        rows.resize(std::min<std::size_t>(rows.size(), 5));
        std::vector<double> w, c;
        for (const Seen& s : rows) {
            w.push_back(s.width);
            c.push_back(s.centre);
        }
        std::sort(w.begin(), w.end());
        std::sort(c.begin(), c.end());
        out = {w[w.size() / 2], c[c.size() / 2]};
        return true;
    };
    Seen a{}, b{};
    const bool hasNear = median(nearer, a), hasFar = median(farther, b);
    if (!hasNear && !hasFar) return 0;
    if (!hasNear) return b.centre;
    if (!hasFar || a.width <= b.width) return a.centre;
    const double t = std::clamp((1 / width - 1 / a.width) / (1 / b.width - 1 / a.width), 0.0, 1.0);
    return a.centre + t * (b.centre - a.centre);
}

std::optional<RoadView> readRoad(const Image& im) {
    if (im.width < 64 || im.height < 36 || im.rgba == nullptr) return std::nullopt;
    const Layout l(im);
    // Below the horizon and the top bar, down to the picture's foot.
    const int top = std::max(l.py(215), 0), bottom = std::min(l.py(712), im.height - 1);
    const int run = std::max(4, im.width / 90);
    const int stride = std::max(1, im.height / 180);
    std::vector<Row> rows;
    for (int y = top; y <= bottom; y += stride) {
        const int a = edgeFrom(im, l, y, +1, run), b = edgeFrom(im, l, y, -1, run);
        if (a < 0 || b < 0 || b - a < 2 * run) continue;
        rows.push_back({static_cast<double>(y), static_cast<double>(a), static_cast<double>(b)});
    }
    if (rows.size() < 6) return std::nullopt;
    // A flat road in perspective narrows linearly to the horizon: the width against the row that most rows
    // agree with, tried from pairs of rows (a row where the truck or a button hid an edge, or where lane
    // lines stood in for the edges, does not agree).
    auto agrees = [](const Row& r, double k, double c) {
        const double want = k * r.y + c;
        return want > 0 && std::fabs(r.right - r.left - want) < 0.08 * want + 2;
    };
    double bestK = 0, bestC = 0;
    std::size_t bestN = 0;
    const std::size_t pick = std::max<std::size_t>(1, rows.size() / 24);
    for (std::size_t i = 0; i < rows.size(); i += pick)
        for (std::size_t j = i + pick; j < rows.size(); j += pick) {
            const Row &a = rows[i], &b = rows[j];
            if (b.y - a.y < 6) continue;
            const double k = ((b.right - b.left) - (a.right - a.left)) / (b.y - a.y);
            if (k <= 0) continue;
            const double c = (a.right - a.left) - k * a.y;
            std::size_t n = 0;
            for (const Row& r : rows) n += agrees(r, k, c) ? 1 : 0;
            if (n > bestN) {
                bestN = n;
                bestK = k;
                bestC = c;
            }
        }
    if (bestN < 6) return std::nullopt;
    {
        std::vector<Row> kept;
        for (const Row& r : rows)
            if (agrees(r, bestK, bestC)) kept.push_back(r);
        rows = std::move(kept);
    }
    // The centre of each row against its width: heading + offset * w + bend / w, fitted twice, the second
    // time without the rows whose centre the first fit did not explain (a patch of something grey).
    RoadView v;
    std::array<double, 3> sol{};
    for (int pass = 0; pass < 2; ++pass) {
        std::array<std::array<double, 3>, 3> m{};
        std::array<double, 3> rhs{};
        v.nearWidth = 0;
        for (const Row& r : rows) {
            const double w = r.right - r.left, cx = (r.left + r.right) / 2 - im.width / 2.0;
            const std::array<double, 3> f{1, w, 1 / w};
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) m[i][j] += f[i] * f[j];
                rhs[i] += f[i] * cx;
            }
            v.nearWidth = std::max(v.nearWidth, w);
        }
        // A little pull towards a straight road keeps a fit over a short stretch of rows from inventing bends;
        // rows that reach no farther than the near road say nothing of a bend at all.
        m[2][2] *= 1.05;
        int far = 0;
        for (const Row& r : rows) far += r.right - r.left < 0.45 * v.nearWidth ? 1 : 0;
        if (far < 5) m[2][2] *= 1e6;
        // Rows all about as wide (only the near road shows, below a panel) cannot tell the heading from the
        // place across the road: read the place alone.
        double narrowest = v.nearWidth;
        for (const Row& r : rows) narrowest = std::min(narrowest, r.right - r.left);
        if (narrowest > 0.7 * v.nearWidth) m[0][0] *= 1e6;
        if (!solve3(m, rhs, sol)) return std::nullopt;
        if (pass == 1) break;
        std::vector<Row> kept;
        for (const Row& r : rows) {
            const double w = r.right - r.left, cx = (r.left + r.right) / 2 - im.width / 2.0;
            if (std::fabs(cx - (sol[0] + sol[1] * w + sol[2] / w)) < 0.08 * w + 2) kept.push_back(r);
        }
        if (kept.size() < 6) return std::nullopt;
        rows = std::move(kept);
    }
    v.rows = static_cast<int>(rows.size());
    v.pictureWidth = im.width;
    v.farWidth = v.nearWidth;
    for (const Row& r : rows) v.farWidth = std::min(v.farWidth, r.right - r.left);
    for (const Row& r : rows) v.read.push_back({static_cast<int>(r.y), static_cast<int>(r.left), static_cast<int>(r.right)});
    v.heading = sol[0];
    v.offset = sol[1];
    v.bend = sol[2];
    return v;
}

namespace {

constexpr int kGridW = 5, kGridH = 7;
// Each digit's ink over a 5 x 7 grid of its bounding box, 0 (none) to 9 (full), as the game's digits look
// on screen (averaged over several frames of the speedometer and the clock).
struct DigitShape {
    char digit;
    const char* ink;
};
constexpr std::array<DigitShape, 10> kDigits{{
    {'0', "28982683768504994049850496837628992"},
    {'1', "79950579500595005950059502696299999"},
    {'2', "89983534970018700593058307975599999"},
    {'3', "89993323870248407993013883228999983"},
    {'4', "00292018920739264092999990029200292"},
    {'5', "69996684426964246797000794228989984"},
    {'6', "16996784329755298688960398714938786"},
    {'7', "99999445980039300670029400581018500"},
    {'8', "58985972797737649994862689505968786"},
    {'9', "28981682868706959689055892238649971"},
}};

bool ink(const Image& im, int x, int y) { return luma(pixel(im, x, y)) > 150; }

}  // namespace

std::optional<int> readSpeed(const Image& im) {
    if (im.width < 64 || im.height < 36 || im.rgba == nullptr) return std::nullopt;
    const Layout l(im);
    // The digits stand left of "km/h" in the speedometer's box.
    const int x0 = std::max(0, l.px(1030)), x1 = std::min(im.width, l.px(1128));
    const int y0 = std::max(0, l.py(432)), y1 = std::min(im.height, l.py(482));
    if (x1 - x0 < 6 || y1 - y0 < 6) return std::nullopt;
    std::vector<std::pair<int, int>> spans;
    for (int x = x0; x < x1;) {
        bool any = false;
        for (int y = y0; y < y1 && !any; ++y) any = ink(im, x, y);
        if (!any) {
            ++x;
            continue;
        }
        const int a = x;
        for (; x < x1; ++x) {
            bool col = false;
            for (int y = y0; y < y1 && !col; ++y) col = ink(im, x, y);
            if (!col) break;
        }
        spans.emplace_back(a, x);
    }
    if (spans.empty() || spans.size() > 3) return std::nullopt;
    int value = 0;
    for (auto [a, b] : spans) {
        int ya = y1, yb = y0;
        for (int y = y0; y < y1; ++y)
            for (int x = a; x < b; ++x)
                if (ink(im, x, y)) {
                    ya = std::min(ya, y);
                    yb = std::max(yb, y + 1);
                }
        const double h = yb - ya, w = b - a;
        // A digit is about half as wide as it is tall, and fills most of the box's height.
        if (h < 0.45 * (y1 - y0) || w > h || w < 1) return std::nullopt;
        std::array<double, kGridW * kGridH> g{};
        for (int j = 0; j < kGridH; ++j)
            for (int i = 0; i < kGridW; ++i) {
                const double xa = a + w * i / kGridW, xb = a + w * (i + 1) / kGridW;
                const double ys = ya + h * j / kGridH, ye = ya + h * (j + 1) / kGridH;
                int n = 0, t = 0;
                for (int y = static_cast<int>(ys); y < std::max(static_cast<int>(ys) + 1, static_cast<int>(std::ceil(ye))); ++y)
                    for (int x = static_cast<int>(xa); x < std::max(static_cast<int>(xa) + 1, static_cast<int>(std::ceil(xb))); ++x) {
                        ++t;
                        n += ink(im, x, y) ? 1 : 0;
                    }
                g[static_cast<std::size_t>(j * kGridW + i)] = static_cast<double>(n) / t;
            }
        double best = 1e9, second = 1e9;
        int digit = -1;
        for (const DigitShape& d : kDigits) {
            double e = 0;
            for (std::size_t i = 0; i < g.size(); ++i) {
                const double q = g[i] - (d.ink[i] - '0') / 9.0;
                e += q * q;
            }
            if (e < best) {
                second = best;
                best = e;
                digit = d.digit - '0';
            } else {
                second = std::min(second, e);
            }
        }
        if (digit < 0 || best > 6.0) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

Manner Manner::fromSeed(std::uint64_t seed) {
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull);
    std::uniform_real_distribution<double> u(0, 1);
    Manner m;
    m.reaction = 0.2 + 0.15 * u(rng);
    m.tapScale = 0.85 + 0.3 * u(rng);
    m.cruise = 35 + 6 * u(rng);
    m.bendSpeed = 19 + 4 * u(rng);
    return m;
}

Driver::Driver(const Manner& manner) : manner_(manner) {
    manner_.reaction = std::clamp(manner_.reaction, kMinReaction, 0.35);
    manner_.tapScale = std::clamp(manner_.tapScale, 0.5, 2.0);
}

std::vector<Press> Driver::look(const Image& frame) {
    std::vector<Press> out;
    if (!wantsFrame(frame.time)) return out;
    nextLook_ = frame.time + kDecideEvery;
    ++decisions_;
    const double act = frame.time + manner_.reaction;  // when what is decided now can happen
    const std::optional<RoadView> road = readRoad(frame);
    const std::optional<int> read = readSpeed(frame);
    if (read) lastSpeed_ = read;
    const double speed = lastSpeed_.value_or(0);
    last_ = Decision{};
    last_.at = frame.time;
    last_.road = road.has_value();
    last_.speed = read.value_or(-1);

    double wanted = manner_.cruise;
    if (road) {
        blind_ = 0;
        // The point aimed at: a little way ahead, farther at speed.
        const double w = road->nearWidth;
        // (No farther than the road seen: a panel over the road leaves only the near part.)
        const double lookAhead = std::max(std::clamp(0.55 - speed / 150.0, 0.3, 0.55) * w, road->farWidth);
        const double raw = road->seenCentre(lookAhead);
        // A glance that jumps from the last two is taken with them: the middle of the three.
        double aim = raw;
        if (seenRaw_.size() >= 2) {
            std::array<double, 3> three{raw, seenRaw_[seenRaw_.size() - 1], seenRaw_[seenRaw_.size() - 2]};
            std::sort(three.begin(), three.end());
            aim = three[1];
        }
        seenRaw_.push_back(raw);
        while (seenRaw_.size() > 4) seenRaw_.pop_front();
        // How far the road farther on bends from the near road's line: a bend coming.
        const double bendSeen = road->farWidth < 0.3 * w ? std::fabs(road->seenCentre(road->farWidth) - road->seenCentre(0.6 * w)) : 0;
        wanted = std::clamp(manner_.cruise - (manner_.cruise - manner_.bendSpeed) * bendSeen / 0.4,
                            manner_.bendSpeed, manner_.cruise);
        // Little of the road in view: as slow as in a bend.
        if (road->farWidth > 0.45 * w) wanted = std::min(wanted, manner_.bendSpeed + 2);
        seen_.push_back({frame.time, aim});
        while (seen_.size() > 8) seen_.pop_front();
        // How fast the aim point drifts across, over the last few looks: a tap's turn under way.
        double drift = 0;
        if (seen_.size() >= 3) {
            const Seen& a = seen_[seen_.size() - 3];
            // (No faster than a truck turns: a misread glance does not make a swerve.)
            drift = std::clamp((aim - a.aim) / std::max(frame.time - a.at, 1e-3), -0.4, 0.4);
        }
        // Where the aim point will be by the time a tap now has shown its effect.
        const double ahead = aim + drift * 0.5;
        const double dead = 0.05;
        if (act >= steerFreeAt_ && std::fabs(ahead) > dead) {
            // A longer tap the farther off, and longer still when the last taps left it as far off (a
            // long bend wants the wheel held).
            const bool stuck = seen_.size() >= 6 && std::fabs(seen_[seen_.size() - 6].aim) <= std::fabs(aim) + 0.02 &&
                               std::fabs(aim) > 0.12;
            const double len = std::clamp(0.1 + 0.8 * (std::fabs(ahead) - dead) + (stuck ? 0.1 : 0.0), kMinHold,
                                          stuck ? 0.5 : 0.35) *
                               manner_.tapScale;
            const double hold = std::max(len, kMinHold);
            out.push_back({ahead > 0 ? Key::Right : Key::Left, act, act + hold});
            last_.steer = ahead > 0 ? 1 : -1;
            last_.tap = hold;
            // Wait to see what it did before the next.
            steerFreeAt_ = act + hold + 0.3;
        }
        last_.aim = aim;
        last_.drift = drift;
        last_.bend = bendSeen;
        // Off the middle: slower until back.
        if (std::fabs(road->seenCentre(w)) > 0.25) wanted = std::min(wanted, manner_.bendSpeed);
    } else {
        ++blind_;
        wanted = blind_ > 5 ? 0 : manner_.bendSpeed;  // no road seen: slow, and stop if it stays so
    }

    last_.wanted = wanted;
    if (act >= pedalUntil_ - 0.05) {
        if (speed < wanted - 1.5) {
            out.push_back({Key::Gas, act, act + 0.15});
            pedalUntil_ = act + 0.15;
        } else if (speed > wanted + 3) {
            const double len = speed > wanted + 8 ? 0.3 : 0.12;
            out.push_back({Key::Brake, act, act + len});
            pedalUntil_ = act + len;
        }
    }
    return out;
}

void PressSchedule::add(const std::vector<Press>& presses) {
    for (const Press& p : presses) {
        presses_.push_back(p);
        reported_.push_back(false);
    }
}

bool PressSchedule::held(Key k, double now) const {
    return std::any_of(presses_.begin(), presses_.end(),
                       [&](const Press& p) { return p.key == k && p.from <= now && now < p.to; });
}

std::vector<Key> PressSchedule::freshDowns(double now) {
    std::vector<Key> out;
    for (std::size_t i = 0; i < presses_.size(); ++i)
        if (!reported_[i] && presses_[i].from <= now) {
            reported_[i] = true;
            out.push_back(presses_[i].key);
        }
    return out;
}

void PressSchedule::forget(double before) {
    for (std::size_t i = 0; i < presses_.size();) {
        if (presses_[i].to < before && reported_[i]) {
            presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(i));
            reported_.erase(reported_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace hr::screen
