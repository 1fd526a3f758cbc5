// The block codec against plain zlib on the same bytes: GBK prose, HTML pages made of
// that prose, a JPEG picture (stored at level 0, as the codec stores media) and
// repetitive table markup.
//
// Each benchmark runs ours and zlib in turn on every iteration, alternating which goes
// first, so that both see the same data, cache state and machine load. The reported
// time is ours (the CPU column covers both); the counters give zlib's time per
// iteration, both speeds in MB/s and the ratio ours/zlib of the times. The codec adds
// a length field, a scrambled prefix of at most 255 bytes and a 10-byte trailer to the
// zlib stream: encoding (zlib) should stay within 1.05 of zlib. Decoding inflates whole
// blocks with libdeflate and should take at most 1/1.5 of zlib's time (ours/zlib
// <= 0.67); it runs 5 repetitions of paired runs and reports their median, mean and
// spread, since the machine is shared. Blocks a book writes hold at most 2 MiB; the 4
// MiB samples here are within the 8 MiB the decoder believes a declared length for.
//
// The zlib side does what any caller of zlib must: it allocates its output (compressBound
// bytes, or the known length) and makes one compress2/uncompress call.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk.h"
#include "storage/block_codec.h"

namespace mz {
namespace {

// About what a large chapter or a picture folder holds; twice the chunk size.
constexpr size_t kTextSize = 4 * 1024 * 1024;

// Common characters of running Chinese text, most frequent first.
constexpr std::string_view kCommonCharacters =
    "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过"
    "家学对可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所"
    "本见经头面公同三已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明其种声全"
    "工己话儿者向情部正名定女问力机给等几很业最间新什打便位因重被走电四第门相次东政海口使教"
    "西再平真听世气信北少关并内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性"
    "通目华报立马命张活难神数件安表原车白应路期叫死常提感金何更反合放做系计或司利受光王果亲"
    "界及今京务制解各任至清物台象记边共风战干接它许八特觉望直服毛林题建南度统色字请交爱让认"
    "算论百吃义科怎元社术结六功指思非流每青管夫连远资队跟带花快条院变联言权往展该领传近留红"
    "治决周保达办运武半候七必城父强步完革深区即求品士转量空甚众技轻程告江语英基派满式李息写"
    "呢识极令黄德收脸钱党倒未持音";

// The characters of a UTF-8 text, each as its own string.
std::vector<std::string> SplitCharacters(std::string_view utf8) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.emplace_back(utf8.substr(i, length));
    i += length;
  }
  return characters;
}

// Paragraphs of sentences of common characters drawn with a skewed (Zipf-like)
// frequency, as in real prose; UTF-8.
class ProseWriter {
 public:
  ProseWriter() : characters_(SplitCharacters(kCommonCharacters)), engine_(20240229) {
    std::vector<double> weights;
    for (size_t rank = 1; rank <= characters_.size(); ++rank) {
      weights.push_back(1.0 / static_cast<double>(rank));
    }
    pick_ = std::discrete_distribution<size_t>(weights.begin(), weights.end());
  }

  std::string Sentence() {
    static constexpr std::string_view kPauses[] = {"，", "，", "、", "；"};
    static constexpr std::string_view kStops[] = {"。", "。", "。", "！", "？", "……"};
    std::string sentence;
    const int clauses = Between(1, 4);
    for (int clause = 0; clause < clauses; ++clause) {
      if (clause > 0) {
        sentence += kPauses[Between(0, 3)];
      }
      for (int n = Between(3, 14); n > 0; --n) {
        sentence += characters_[pick_(engine_)];
      }
      if (Between(0, 30) == 0) {
        sentence += std::to_string(Between(1, 2024));  // a year or a count now and then
      }
    }
    return sentence + std::string(kStops[Between(0, 5)]);
  }

  std::string Paragraph() {
    std::string paragraph = "　　";  // the customary two-space indent
    for (int n = Between(2, 8); n > 0; --n) {
      paragraph += Sentence();
    }
    return paragraph;
  }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

 private:
  std::vector<std::string> characters_;
  std::mt19937 engine_;
  std::discrete_distribution<size_t> pick_;
};

std::string ToGbk(const std::string& utf8) {
  Result<std::string> gbk_text = gbk::FromUtf8(utf8);
  if (!gbk_text.ok()) {
    std::fprintf(stderr, "benchmark text is not GBK: %s\n", gbk_text.status().message().c_str());
    std::abort();
  }
  return *gbk_text;
}

std::string GbkText() {
  ProseWriter writer;
  std::string utf8;
  int chapter = 1;
  // UTF-8 takes 3 bytes where GBK takes 2: stop at 1.5 times the GBK size wanted.
  while (utf8.size() < kTextSize / 2 * 3) {
    if (writer.Between(0, 40) == 0) {
      utf8 += "第" + std::to_string(chapter++) + "章 " + writer.Sentence() + "\r\n";
    }
    utf8 += writer.Paragraph() + "\r\n";
  }
  return ToGbk(utf8);
}

std::string HtmlPages() {
  ProseWriter writer;
  std::string utf8;
  int page = 1;
  while (utf8.size() < kTextSize / 2 * 3) {
    const std::string number = std::to_string(page++);
    utf8 +=
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=gb2312\">\r\n<title>" +
        writer.Sentence() + "</title>\r\n<link rel=\"stylesheet\" href=\"style.css\">\r\n" +
        "</head>\r\n<body>\r\n<h2 class=\"title\">" + writer.Sentence() + "</h2>\r\n";
    for (int n = writer.Between(5, 20); n > 0; --n) {
      utf8 += "<p style=\"text-indent: 2em; line-height: 150%\">" + writer.Paragraph();
      if (writer.Between(0, 4) == 0) {
        utf8 += "<a href=\"page" + std::to_string(writer.Between(1, 500)) + ".htm#p" +
                std::to_string(writer.Between(1, 20)) + "\">" + writer.Sentence() + "</a>";
      }
      utf8 += "</p>\r\n";
      if (writer.Between(0, 9) == 0) {
        utf8 += "<div align=\"center\"><img src=\"page" + number + ".files/image" +
                std::to_string(n) + ".jpg\" width=\"480\" height=\"360\" border=\"0\"></div>\r\n";
      }
    }
    utf8 += "</body>\r\n</html>\r\n";
  }
  return ToGbk(utf8);
}

// A photograph-like picture: smooth colour gradients under strong noise, which leaves
// the JPEG coder little to remove, as in a real photo.
std::string NoisyJpeg(int width, int height) {
  std::mt19937 engine(1234);
  std::normal_distribution<double> noise(0.0, 24.0);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double base[3] = {255.0 * x / width, 255.0 * y / height,
                              127.5 + 100.0 * ((x / 97 + y / 61) % 2 == 0 ? 1 : -1)};
      for (int c = 0; c < 3; ++c) {
        const double value = base[c] + noise(engine);
        pixels[(static_cast<size_t>(y) * width + x) * 3 + c] =
            static_cast<uint8_t>(value < 0     ? 0
                                 : value > 255 ? 255
                                               : value);
      }
    }
  }
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long buffer_size = 0;
  jpeg_mem_dest(&info, &buffer, &buffer_size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(info.next_scanline) * width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(buffer), buffer_size);
  std::free(buffer);
  return jpeg;
}

// Generated table pages: the same markup row after row, which deflates far better than
// prose (about 100:1), the case where the decoder must grow its buffer.
std::string RepetitiveMarkup() {
  std::string html = "<html><body><table border=\"1\">\r\n";
  for (int row = 0; html.size() < kTextSize; ++row) {
    html += "<tr><td class=\"cell\">" + std::to_string(row % 100) +
            "</td><td>&nbsp;</td><td><a href=\"#top\">top</a></td></tr>\r\n";
  }
  return html + "</table></body></html>\r\n";
}

struct Sample {
  std::string data;
  Compression compression;
};

const Sample& SampleOf(int kind) {
  static const Sample samples[] = {
      {GbkText(), Compression::kDefault},
      {HtmlPages(), Compression::kDefault},
      {NoisyJpeg(2800, 2100), Compression::kStored},
      {RepetitiveMarkup(), Compression::kDefault},
  };
  return samples[kind];
}

constexpr const char* kKindNames[] = {"gbk_text", "html", "jpeg", "table_html"};

int ZlibLevel(Compression compression) {
  return compression == Compression::kStored ? 0 : Z_DEFAULT_COMPRESSION;
}

std::string ZlibCompress(std::string_view data, int level) {
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::string stream(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                level) != Z_OK) {
    std::abort();
  }
  stream.resize(length);
  return stream;
}

std::string ZlibUncompress(std::string_view stream, size_t size) {
  std::string data(size, '\0');
  uLongf length = static_cast<uLongf>(size);
  if (uncompress(reinterpret_cast<Bytef*>(data.data()), &length,
                 reinterpret_cast<const Bytef*>(stream.data()),
                 static_cast<uLong>(stream.size())) != Z_OK ||
      length != size) {
    std::abort();
  }
  return data;
}

// The scramble value never changes the work done; a fixed one keeps runs alike.
class FixedRandom final : public RandomSource {
 public:
  uint32_t Below(uint32_t bound) override { return 17 % bound; }
};

template <typename Function>
double Seconds(Function&& function) {
  const auto start = std::chrono::steady_clock::now();
  function();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and zlib once per iteration; reports ours as the time, zlib and the ratio
// as counters.
template <typename Ours, typename Zlib>
void Compare(benchmark::State& state, size_t bytes, Ours&& ours, Zlib&& zlib) {
  double ours_total = 0;
  double zlib_total = 0;
  bool ours_first = true;
  for (auto _ : state) {
    double ours_seconds = 0;
    if (ours_first) {
      ours_seconds = Seconds(ours);
      zlib_total += Seconds(zlib);
    } else {
      zlib_total += Seconds(zlib);
      ours_seconds = Seconds(ours);
    }
    ours_first = !ours_first;
    ours_total += ours_seconds;
    state.SetIterationTime(ours_seconds);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  const double megabytes = iterations * static_cast<double>(bytes) / 1e6;
  state.counters["zlib_ms"] = zlib_total * 1000 / iterations;
  state.counters["ours_MB/s"] = megabytes / ours_total;
  state.counters["zlib_MB/s"] = megabytes / zlib_total;
  state.counters["ours/zlib"] = ours_total / zlib_total;
}

// "kind: data size -> stream size".
std::string Label(int kind, const Sample& sample, const std::string& stream) {
  return std::string(kKindNames[kind]) + ": " + std::to_string(sample.data.size() / 1024) +
         " KiB -> " + std::to_string(stream.size() / 1024) + " KiB";
}

void BM_EncodeBlockVsCompress2(benchmark::State& state) {
  const auto kind = static_cast<int>(state.range(0));
  const Sample& sample = SampleOf(kind);
  state.SetLabel(Label(kind, sample, ZlibCompress(sample.data, ZlibLevel(sample.compression))));
  FixedRandom random;
  Compare(
      state, sample.data.size(),
      [&] { benchmark::DoNotOptimize(EncodeBlock(sample.data, sample.compression, random)); },
      [&] { benchmark::DoNotOptimize(ZlibCompress(sample.data, ZlibLevel(sample.compression))); });
}

void BM_DecodeBlockVsUncompress(benchmark::State& state) {
  const auto kind = static_cast<int>(state.range(0));
  const Sample& sample = SampleOf(kind);
  FixedRandom random;
  const std::string block = EncodeBlock(sample.data, sample.compression, random);
  const std::string stream = ZlibCompress(sample.data, ZlibLevel(sample.compression));
  state.SetLabel(Label(kind, sample, stream));
  if (Result<std::string> check = DecodeBlock(block); !check.ok() || *check != sample.data) {
    state.SkipWithError("the block does not decode to its data");
    return;
  }
  Compare(
      state, sample.data.size(), [&] { benchmark::DoNotOptimize(DecodeBlock(block)); },
      [&] { benchmark::DoNotOptimize(ZlibUncompress(stream, sample.data.size())); });
}

BENCHMARK(BM_EncodeBlockVsCompress2)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBlockVsUncompress)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mz
