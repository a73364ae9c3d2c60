#include "console/progress_line.h"

#include "console/console.h"
#include "console/console_streams.h"
#include "console/windows_1251.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A step that ends within this time shows nothing: a line that flashed up and went would only
// distract.
constexpr auto quiet_time = std::chrono::seconds(1);
// The line is rewritten at most this often, so that it can be read.
constexpr auto redraw_interval = std::chrono::milliseconds(250);

struct ProgressLine {
    bool on_terminal = false;
    const char* label = "";
    Clock::time_point started;
    Clock::time_point drawn_at;
    std::string shown;     // the Windows-1251 text on the screen; empty while none is
    std::size_t width = 0; // the characters that the widest text shown took: blanks cover them
};

ProgressLine line;

// "Сортировка: 37 %, осталось около 19 с": the share done, rounded down, and the time left at
// the pace so far.
std::string text_of(std::int32_t done, std::int32_t total, Clock::duration elapsed) {
    std::string text = line.label;
    text += ": " + std::to_string(std::int64_t{done} * 100 / total) + " %";
    if (done > 0 && done < total) {
        const double seconds_left =
            std::chrono::duration<double>(elapsed).count() * (total - done) / done;
        const long long shown_seconds = std::max(1LL, std::llround(seconds_left));
        text += ", осталось около "_cp1251 + std::to_string(shown_seconds) + " с"_cp1251;
    }
    return text;
}

void draw(const std::string& text) {
    if (line.shown.empty()) {
        console_flush(); // what standard output has waiting goes first
    }
    std::string bytes = "\r";
    append_shown(bytes, text.data(), text.size(), Origin::own_text, console_streams().encoding);
    if (text.size() < line.width) {
        bytes.append(line.width - text.size(), ' '); // over the end of a longer text
    }
    console_streams().write_errors(bytes.data(), bytes.size());
    line.shown = text;
    line.width = std::max(line.width, text.size());
}

} // namespace

void progress_line_start(const char* label) {
    line = ProgressLine{};
    // Someone types at the terminal, so a typed line's end has put the cursor at the start of
    // a line. Typed lines from elsewhere are not echoed: the prompts run on along one line,
    // which a line drawn from its start would cover.
    const ConsoleStreams& streams = console_streams();
    line.on_terminal = streams.input_is_terminal() && streams.errors_are_terminal();
    line.label = label;
    line.started = Clock::now();
}

void progress_line_advance(std::int32_t done, std::int32_t total) {
    if (!line.on_terminal || total <= 0) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - line.started <= quiet_time) {
        return;
    }
    if (!line.shown.empty() && now - line.drawn_at < redraw_interval) {
        return;
    }
    const std::string text = text_of(done, total, now - line.started);
    if (text != line.shown) {
        draw(text);
        line.drawn_at = now;
    }
}

void progress_line_finish() {
    if (!line.shown.empty()) {
        const std::string blanks = "\r" + std::string(line.width, ' ') + "\r";
        console_streams().write_errors(blanks.data(), blanks.size());
    }
    line = ProgressLine{};
}
