#include "console/progress_line.h"

#include "console/console.h"
#include "console/console_streams.h"
#include "console/windows_1251.h"

#include <algorithm>
#include <array>
#include <atomic>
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
// A terminal that does not tell its width is taken to be this wide.
constexpr int assumed_columns = 80;

// The erase's first bytes: a carriage return, then a blank for each column a line can take.
constexpr auto erase_bytes = [] {
    std::array<char, widest_progress_line + 1> bytes{};
    bytes.fill(' ');
    bytes[0] = '\r';
    return bytes;
}();

// The columns a signal blanks; 0 while no line is up. Lock-free, so that a signal handler, and
// the Windows console's handler thread, may read it at any moment.
std::atomic<std::size_t> columns_to_erase_on_signal{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);

struct ProgressLine {
    bool on_terminal = false;
    const char* label = "";
    Clock::time_point started;
    Clock::time_point drawn_at;
    std::string shown;     // the Windows-1251 text on the screen, one byte a column; or none
    std::size_t width = 0; // the columns that the widest text shown took; 0 until one is drawn
};

ProgressLine line;

// What an erase blanks, the line's own or a signal's: all that the texts shown took, as far as
// the terminal has `room` now.
std::size_t columns_to_blank(std::size_t room) {
    return std::min(line.width, room);
}

// The columns a line may take: all but the terminal's last, so that the cursor never reaches
// the place where the terminal would wrap.
std::size_t room_on_terminal() {
    const int columns = console_streams().error_columns();
    const std::size_t usable = static_cast<std::size_t>(columns > 0 ? columns : assumed_columns);
    return std::min(usable - 1, widest_progress_line);
}

// "Сортировка: 37 %, осталось около 19 с": the share done, rounded down, and the time left at
// the pace so far; without the time left where the whole does not fit `room`, and nothing where
// even that does not.
std::string text_of(std::int32_t done, std::int32_t total, Clock::duration elapsed,
                    std::size_t room) {
    std::string text = line.label;
    text += ": " + std::to_string(std::int64_t{done} * 100 / total) + " %";
    if (text.size() > room) {
        return {};
    }
    if (done > 0 && done < total) {
        const double seconds_left =
            std::chrono::duration<double>(elapsed).count() * (total - done) / done;
        const long long shown_seconds = std::max(1LL, std::llround(seconds_left));
        const std::string time_left =
            ", осталось около "_cp1251 + std::to_string(shown_seconds) + " с"_cp1251;
        if (text.size() + time_left.size() <= room) {
            text += time_left;
        }
    }
    return text;
}

// `text` fits `room`.
void draw(const std::string& text, std::size_t room) {
    const ConsoleStreams& streams = console_streams();
    line.width = std::max(line.width, text.size());
    const std::size_t covered = columns_to_blank(room);
    // Told before the write, so that a signal during it blanks what the write shows.
    streams.erase_on_signal(covered);
    std::string bytes = "\r";
    append_shown(bytes, text.data(), text.size(), Origin::own_text, streams.encoding);
    bytes.append(covered - text.size(), ' '); // over the end of a longer text
    streams.write_errors(bytes.data(), bytes.size());
    line.shown = text;
}

} // namespace

void progress_line_start(const char* label) {
    const ConsoleStreams& streams = console_streams();
    line = ProgressLine{};
    // Someone types at the terminal, so a typed line's end has put the cursor at the start of
    // a line. Typed lines from elsewhere are not echoed: the prompts run on along one line,
    // which a line drawn from its start would cover.
    line.on_terminal = streams.input_is_terminal() && streams.errors_are_terminal();
    line.label = label;
    line.started = streams.now();
    if (line.on_terminal) {
        // What the person has asked for is shown before the step, not a second into it.
        console_flush();
        streams.begin_quiet_input();
    }
}

void progress_line_advance(std::int32_t done, std::int32_t total) {
    if (!line.on_terminal || total <= 0) {
        return;
    }
    const Clock::time_point now = console_streams().now();
    if (now - line.started <= quiet_time) {
        return;
    }
    if (line.width > 0 && now - line.drawn_at < redraw_interval) {
        return;
    }
    const std::size_t room = room_on_terminal();
    const std::string text = text_of(done, total, now - line.started, room);
    if (text != line.shown) {
        draw(text, room);
        line.drawn_at = now;
    }
}

void progress_line_finish() {
    const ConsoleStreams& streams = console_streams();
    if (line.width > 0) {
        write_progress_erase(columns_to_blank(room_on_terminal()), streams.write_errors);
        streams.erase_on_signal(0);
    }
    if (line.on_terminal) {
        streams.restore_mode();
    }
    line.on_terminal = false;
    line.shown.clear();
    line.width = 0;
}

std::chrono::steady_clock::time_point steady_clock_now() {
    return Clock::now();
}

void write_progress_erase(std::size_t columns, ErrorWriter write) {
    write(erase_bytes.data(), std::min(columns, widest_progress_line) + 1);
    write("\r", 1);
}

void erase_progress_line_on_signal(std::size_t columns) {
    columns_to_erase_on_signal = columns;
}

void write_progress_erase_on_signal(ErrorWriter write) {
    if (const std::size_t columns = columns_to_erase_on_signal; columns > 0) {
        write_progress_erase(columns, write);
    }
}
