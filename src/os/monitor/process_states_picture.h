#pragma once
// The fixed picture of the process-states view, in twips of its picture: the READY area
// and its ten slots, the four CPU areas with the spots where a running process stands, the
// waiting ellipse, the process bin, the key, the labels and the five paths a moving shape
// follows. The paths are drawn for CPU 0's area and serve every CPU.

#include <array>
#include <cstdint>
#include <string_view>

namespace pentavore::ProcessStatesPicture {

struct Area {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  // Inside the area's bounding rectangle widened by 50 twips on every side (strict).
  bool Contains(int X, int Y) const {
    return Left - 50 < X && X < Left + Width + 50 && Top - 50 < Y && Y < Top + Height + 50;
  }
};

struct Point {
  int X = 0, Y = 0;
};

struct Caption {
  std::string_view Text;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Bold = false;
};

inline constexpr int kWidth = 11160, kHeight = 6720;
inline constexpr int kShapeWidth = 600, kShapeHeight = 1000;
inline constexpr int kSlotCount = 10, kCPUCount = 4;
inline constexpr int kMovieWidth = 780, kMovieHeight = 660;
inline constexpr int kCPUMovieFrames = 4, kWaitingMovieFrames = 5;

// Colours 0x00BBGGRR.
inline constexpr uint32_t kProcessColour = 0x00FFFF, kAliasColour = 0xC0C0C0;
inline constexpr uint32_t kActiveFill = 0xC0FFFF, kActiveBorder = 0x80C0FF;
inline constexpr uint32_t kInactiveFill = 0xC0C0C0, kInactiveBorder = 0xC0C0C0;

inline constexpr Area kReadyStateShape{330, 480, 6195, 1065};
// Slot 0 is the head (rightmost), slot 9 the tail.
constexpr Area Slot(int Index) { return {5910 - 615 * Index, 510, kShapeWidth, kShapeHeight}; }
inline constexpr std::array<Area, kCPUCount> kRunningStateShape{
    Area{6270, 4620, 2190, 1530}, Area{8700, 4590, 2190, 1545}, Area{8685, 2835, 2190, 1560},
    Area{6270, 2850, 2190, 1590}};
inline constexpr std::array<Point, kCPUCount> kCPUProcessShape{Point{7695, 4725}, Point{8850, 4710},
                                                               Point{8805, 3300}, Point{7725, 3315}};
inline constexpr std::array<Point, kCPUCount> kCPUMovieImage{Point{6600, 5385}, Point{9750, 5385},
                                                             Point{9795, 3660}, Point{6555, 3675}};
inline constexpr Area kWaitingStateShape{480, 3630, 4275, 2400};
inline constexpr Area kWaitingMovieImage{3495, 5910, 810, 660};
inline constexpr Area kBinShape{10020, 495, 930, 1440};
inline constexpr Area kActiveCPUShape{540, 6330, 300, 200}, kInactiveCPUShape{2000, 6330, 300, 200};

inline constexpr std::array<Caption, 14> kCaptions{
    Caption{"READY STATE", 330, 180, 2400, 255, true},
    Caption{"Ready Queue", 2700, 1590, 1800, 255},
    Caption{"Head", 5910, 1590, 600, 255},
    Caption{"Tail", 375, 1590, 600, 255},
    Caption{"RUNNING STATE", 6270, 2520, 2400, 255, true},
    Caption{"CPU 0", 6360, 4680, 900, 255},
    Caption{"CPU 1", 9900, 4650, 900, 255},
    Caption{"CPU 2", 9885, 2895, 900, 255},
    Caption{"CPU 3", 6360, 2910, 900, 255},
    Caption{"WAITING STATE", 1500, 3300, 2400, 255, true},
    Caption{"Process Bin", 9840, 1980, 1300, 255},
    Caption{"KEY:", 60, 6300, 480, 255, true},
    Caption{"Active CPU", 900, 6300, 1100, 255},
    Caption{"Inactive CPU", 2360, 6300, 1100, 255}};

// The start point of each segment, in the order the animation visits them.
inline constexpr std::array<Point, 18> kCPU0ToQLine{
    Point{8445, 4455}, Point{7935, 4305}, Point{7395, 4170}, Point{6855, 4020}, Point{6330, 3870}, Point{5835, 3750},
    Point{5340, 3630}, Point{4860, 3495}, Point{4350, 3315}, Point{3870, 3105}, Point{3375, 2925}, Point{2925, 2745},
    Point{2460, 2550}, Point{2025, 2370}, Point{1605, 2175}, Point{1170, 1980}, Point{750, 1695},  Point{435, 1320}};
inline constexpr std::array<Point, 8> kQToCPU0Line{Point{6510, 795},  Point{6720, 1275}, Point{6990, 1740},
                                                   Point{7305, 2235}, Point{7560, 2685}, Point{7845, 3195},
                                                   Point{8145, 3675}, Point{8385, 4065}};
inline constexpr std::array<Point, 9> kCPU0ToWLine{Point{8565, 4605}, Point{8055, 4635}, Point{7575, 4695},
                                                   Point{7095, 4740}, Point{6585, 4800}, Point{6075, 4845},
                                                   Point{5565, 4845}, Point{5070, 4845}, Point{4545, 4845}};
inline constexpr std::array<Point, 9> kWToQLine{Point{1335, 4095}, Point{1110, 3675}, Point{915, 3285},
                                                Point{780, 2835},  Point{615, 2385},  Point{480, 1935},
                                                Point{360, 1560},  Point{270, 1125},  Point{225, 735}};
inline constexpr std::array<Point, 9> kCPU0ToBinLine{Point{8700, 4470}, Point{8895, 4065}, Point{9090, 3615},
                                                     Point{9300, 3120}, Point{9480, 2685}, Point{9645, 2280},
                                                     Point{9840, 1815}, Point{10005, 1410}, Point{10170, 1005}};

}  // namespace pentavore::ProcessStatesPicture
