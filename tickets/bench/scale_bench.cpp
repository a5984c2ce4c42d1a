// The scale reader's speed: frame parsing on a stream of frames mixed with
// garbage (serial bytes per second), and the time from the last byte of a
// frame written into a pseudo-terminal to its weight shown in the reading
// dialog's 标签1.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "platform/ini/ini.h"
#include "shell/windows/station.h"
#include "testing/bench_main.h"
#include "testing/serial_pty.h"
#include "tickets/scale_frames.h"
#include "tickets/windows/scale_reading_dialog.h"

namespace {

tickets::ScaleSettings layout(int frame_length, int start_byte, int weight_offset, int weight_length, bool high_first) {
  tickets::ScaleSettings s;
  s.frame_length = frame_length;
  s.start_byte = start_byte;
  s.weight_offset = weight_offset;
  s.weight_length = weight_length;
  s.high_first = high_first;
  return s;
}

// About 1 MB: frames of changing weights, each followed by up to 8 bytes of
// line noise that holds no start byte; `frames` the number of frames.
struct Stream {
  std::string bytes;
  long long frames = 0;
};

Stream stream_of(const std::string& (*frame)(int), int start_byte) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> noise_length(0, 8);
  std::uniform_int_distribution<int> noise_byte(0, 255);
  Stream stream;
  std::string& all = stream.bytes;
  for (int weight = 0; all.size() < (1 << 20); weight = (weight + 37) % 100000) {
    all += frame(weight);
    ++stream.frames;
    for (int n = noise_length(rng); n > 0; --n) {
      int b = noise_byte(rng);
      if (b == start_byte) b ^= 1;
      all += static_cast<char>(b);
    }
  }
  return stream;
}

const std::string& equals_frame(int weight) {
  static std::string frame;
  std::string digits = std::to_string(weight);
  digits.insert(0, 7 - digits.size(), '0');
  frame = "=" + std::string(digits.rbegin(), digits.rend()) + "0";
  return frame;
}

const std::string& line_frame(int weight) {
  static std::string frame;
  std::string digits = std::to_string(weight);
  digits.insert(0, 7 - digits.size(), '0');
  frame = "WG" + digits + "kg00\r\n";
  return frame;
}

// Every frame of the stream is read, each time it is fed.
void parse(benchmark::State& state, const tickets::ScaleSettings& settings, const Stream& stream) {
  tickets::FrameAssembler assembler(settings);
  long long frames = 0;
  for (auto _ : state) {
    assembler.feed(stream.bytes, [&](int reading) {
      benchmark::DoNotOptimize(reading);
      ++frames;
      return true;
    });
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.bytes.size()));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  if (frames != stream.frames * static_cast<long long>(state.iterations())) {
    state.SkipWithError("not every frame was read");
  }
}

void BM_ParseEqualsFramesWithGarbage(benchmark::State& state) {
  static const Stream stream = stream_of(equals_frame, '=');
  parse(state, layout(9, 61, 2, 7, true), stream);
}
BENCHMARK(BM_ParseEqualsFramesWithGarbage);

void BM_ParseLineFramesWithGarbage(benchmark::State& state) {
  static const Stream stream = stream_of(line_frame, 'W');
  parse(state, layout(15, 87, 3, 7, false), stream);
}
BENCHMARK(BM_ParseLineFramesWithGarbage);

// One iteration: a frame of a new weight written into the pseudo-terminal,
// then the event loop until 标签1 shows it.
void BM_FrameToWeightShown(benchmark::State& state) {
  QTemporaryDir folder;
  const std::string config = folder.filePath("config.ini").toStdString();
  test_pty::Pty pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const std::pair<const char*, const char*> keys[] = {
      {"端口号", "COM3"},  {"波特率", "9600"},  {"数据位", "8"},    {"停止位", "1"},
      {"校验位", "无"},    {"数据长度", "9"},   {"起始标志", "61"}, {"称重数据", "7"},
      {"称重起始", "2"},   {"高位在前", "是"},
  };
  for (const auto& [key, value] : keys) ini::write_key(config, "电子秤", key, value);
  ini::write_key(config, "串口设备", "COM3", pty.slave_path());

  shell::Station station;
  station.program_folder = folder.path().toStdString();
  QWidget opener;
  opener.show();
  tickets::ScaleReadingDialog dialog(station, &opener);
  if (!dialog.start_scale_reading()) {
    state.SkipWithError("the port did not open");
    return;
  }
  dialog.show();
  QCoreApplication::processEvents();

  int weight = 10000;
  for (auto _ : state) {
    weight = weight == 10000 ? 10020 : 10000;
    const QString expected = QString::number(weight);
    pty.write(equals_frame(weight));
    if (!test_pty::wait_until([&] { return dialog.标签1->text() == expected; }, 2000)) {
      state.SkipWithError("the weight was not shown");
      break;
    }
  }
  dialog.done(0);
}
BENCHMARK(BM_FrameToWeightShown)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
