/*
 * Writes a made-up chart answer as one JSON text, piece by piece, so that even a very long one is
 * never held whole in memory. Output gathers the pieces and passes them to the file when its
 * buffer is nearly full, and once more in its destructor. writeChartAnswer therefore ends the
 * scope of its Output before it closes the file.
 */
#include "ChartAnswerFile.h"

#include <charconv>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Writes a text through a large buffer.
class Output {
public:
    explicit Output(std::FILE* file) : m_file(file) { m_buffer.reserve(1 << 20); }
    ~Output() { flush(); }
    void put(const char* text)
    {
        while (*text)
            m_buffer.push_back(*text++);
        // The check comes after the text is added. At most 1,044,480 bytes stay behind, so a piece
        // of up to 4,096 still fits the 1,048,576 reserved and the buffer need not grow.
        if (m_buffer.size() > (1 << 20) - 4096)
            flush();
    }
    template <class T>
    void number(T value)
    {
        char text[64];
        // to_chars writes no closing zero, which put needs to find the end. The shortest form of a
        // long or a double is far below 64 characters, so there is room for it.
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        *end = '\0';
        put(text);
    }

private:
    void flush()
    {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
        m_buffer.clear();
    }
    std::FILE* m_file;
    std::vector<char> m_buffer;
};

} // namespace

void writeChartAnswer(const std::string& path, long bars, unsigned seed)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    {
        Output out(file);
        out.put("{\"chart\":{\"result\":[{\"meta\":{\"currency\":\"USD\",\"symbol\":\"IBM\",\"exchangeName\":\"NYQ\","
                "\"instrumentType\":\"EQUITY\",\"gmtoffset\":-14400,\"timezone\":\"EDT\","
                "\"exchangeTimezoneName\":\"America/New_York\",\"longName\":\"International Business Machines "
                "Corporation\",\"priceHint\":2,\"dataGranularity\":\"1m\"},\"timestamp\":[");
        constexpr long Start = 946909800; // 3 January 2000, 14:30 UTC
        for (long i = 0; i < bars; ++i) {
            if (i)
                out.put(",");
            // Bar 0 is at 946909800, bar 2 at 946909920.
            out.number(Start + 60 * i);
        }
        out.put("],\"indicators\":{\"quote\":[{");
        // Every series from the same walk, so that each one is its own pass over the bars.
        const char* names[] = {"open", "high", "low", "close", "volume"};
        for (int series = 0; series < 5; ++series) {
            // Starting again from the same seed repeats the same prices and the same gaps in each
            // of the five series. At a price of 150 the open and close are 150, the high 150.15
            // and the low 149.85, and a null falls on the same bars throughout.
            std::mt19937 random(seed);
            std::normal_distribution<double> move(0.0, 0.0005);
            std::uniform_int_distribution<int> volume(100, 400000);
            std::uniform_int_distribution<int> gap(0, 49);
            double price = 150.0;
            out.put(series ? "],\"" : "\"");
            out.put(names[series]);
            out.put("\":[");
            for (long i = 0; i < bars; ++i) {
                price *= 1.0 + move(random);
                // Drawn in every series, though only the last one writes it. Leaving it out
                // elsewhere would shift the random numbers that follow, and the series would no
                // longer share one walk.
                const int v = volume(random);
                if (i)
                    out.put(",");
                // One of fifty equally likely values, so about one bar in fifty.
                if (gap(random) == 0)
                    out.put("null");
                else if (series == 4)
                    out.number(v);
                else
                    out.number(double(float(price * (1.0 + 0.001 * (series == 1) - 0.001 * (series == 2)))));
            }
        }
        out.put("]}],\"adjclose\":[{\"adjclose\":[");
        // No gap is drawn here, so this series has a number for every bar.
        std::mt19937 random(seed);
        std::normal_distribution<double> move(0.0, 0.0005);
        double price = 150.0;
        for (long i = 0; i < bars; ++i) {
            price *= 1.0 + move(random);
            if (i)
                out.put(",");
            // Going through float and back to double gives the long digits: 0.1 would be written
            // as 0.10000000149011612, where a plain float would come out as 0.1.
            out.number(double(float(price * 0.97)));
        }
        out.put("]}]}}],\"error\":null}}");
    }
    std::fclose(file);
}
