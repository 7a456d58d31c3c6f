#include "displays/SegmentGrid.h"

#include "helpers/Rendering.h"

#include <gtest/gtest.h>

using namespace juce;
using rendering::near;
using rendering::showsAround;

namespace
{
const Colour cyan { 0xff00ffcc };
const Colour orange { 0xffff6b35 };
const Colour idleFill { 0xff141414 };
const Colour recordingFill { 0xff1a1a10 };
const Colour green { 0xff39ff14 };

// At the editor's 692 x 50: rows of 25 pixels, cells 86.5 apart, each cell (x, row + 2, 82.5, 21)
// with x = column * 86.5 + 2; traces centred at row + 12.5; progress bars on rows row + 20 .. row + 22.
constexpr float cellPitch = 86.5f;

int cellX (int column)
{
    return (int) ((float) column * cellPitch + 2.0f);
}

Colour playingFill (int row)
{
    return row == 0 ? Colour (0xff003333).overlaidWith (cyan.withAlpha (0.07f))
                    : Colour (0xff331500).overlaidWith (orange.withAlpha (0.07f));
}

struct GridPicture
{
    SegmentGrid grid;
    SegmentDisplayState left, right;

    GridPicture() { grid.setSize (692, 50); }

    Image draw()
    {
        grid.setDisplayStates (left, right);
        return rendering::render (grid);
    }
};

// A plain spot of a cell: right of its number, above its trace, clear of bars and letters.
Colour cellFace (const Image& image, int row, int column)
{
    return image.getPixelAt (cellX (column) + 55, row * 25 + 7);
}

bool isBar (Colour c)
{
    return c.getGreen() > 150 && c.getRed() < 100 && c.getBlue() < 100;
}

// Lit pixels along the middle line of the cell's progress bar.
int barPixels (const Image& image, int row, int column)
{
    return rendering::countPixels (image, { cellX (column), row * 25 + 21, 84, 1 }, isBar);
}

Rectangle<int> numberInk (const Image& image, int row, int column, Colour face)
{
    return rendering::inkBounds (image, { cellX (column) + 1, row * 25 + 3, 30, 10 },
                                 [face] (Colour c) { return rendering::distance (c, face) > 30; });
}
} // namespace

TEST (SegmentGrid, NewGridPlaysAndRecordsWindowOneInBothRows)
{
    GridPicture g;
    EXPECT_TRUE (g.grid.isTimerRunning());
    EXPECT_EQ (g.grid.getTimerInterval(), 33);

    const auto image = g.draw();

    for (const auto row : { 0, 1 })
    {
        EXPECT_TRUE (near (cellFace (image, row, 0), playingFill (row))) << row;
        for (int column = 1; column < 8; ++column)
        {
            EXPECT_TRUE (near (cellFace (image, row, column), idleFill, 1)) << row << " " << column;
            EXPECT_FALSE (numberInk (image, row, column, idleFill).isEmpty()) << row << " " << column;
        }

        const auto accent = row == 0 ? cyan : orange;
        EXPECT_TRUE (showsAround (image, { (float) cellX (0) + 40.0f, (float) row * 25.0f + 2.0f }, accent, { playingFill (row) }))
            << row;
        EXPECT_FALSE (numberInk (image, row, 0, playingFill (row)).isEmpty()) << row;
        EXPECT_EQ (barPixels (image, row, 0), 0) << row; // recording, but at progress 0

        // Flat traces through the middle of every cell.
        for (const auto column : { 0, 4 })
        {
            const auto face = cellFace (image, row, column);
            EXPECT_GT (rendering::distance (image.getPixelAt (cellX (column) + 40, row * 25 + 12), face), 20) << row << column;
            EXPECT_EQ (image.getPixelAt (cellX (column) + 40, row * 25 + 16), face) << row << column;
        }
    }

    // "L" and "R" at the right end of their rows, in their channel's colour.
    const auto letterInk = [&] (int row)
    { return rendering::inkBounds (image, { 678, row * 25 + 11, 12, 12 }, [] (Colour c) { return rendering::distance (c, idleFill) > 40; }); };
    EXPECT_FALSE (letterInk (0).isEmpty());
    EXPECT_FALSE (letterInk (1).isEmpty());
    EXPECT_GT (rendering::brightest (image, { 678, 11, 12, 12 }, 1), rendering::brightest (image, { 678, 11, 12, 12 }, 0));
    EXPECT_GT (rendering::brightest (image, { 678, 36, 12, 12 }, 0), rendering::brightest (image, { 678, 36, 12, 12 }, 2));

    // The divider between the rows is drawn last, over the bottom row's glow.
    for (const auto x : { 0, 40, 300, 691 })
        EXPECT_EQ (image.getPixelAt (x, 25), Colour (0xff202020)) << x;
}

TEST (SegmentGrid, RowShowsTheBankOfItsPlayingWindowWithRecordingProgress)
{
    // write window, progress, column of the recording cell in the shown bank (-1: not in it), bar columns lit (0..82)
    struct Case
    {
        int writeWindow;
        float progress;
        int recordingColumn, barWidth;
    };
    const Case cases[] = { { 2, 1.0f, -1, 0 }, { 9, 1.7f, 1, 82 }, { 9, -0.5f, 1, 0 }, { 13, 0.5f, 5, 41 } };

    for (const auto& c : cases)
    {
        GridPicture g;
        g.left.playWindow = 11; // windows 9 .. 16 with window 12 in column 3
        g.left.writeWindow = c.writeWindow;
        g.left.writeProgress = c.progress;
        g.right.playWindow = 3; // the other row stays in the first bank
        g.right.writeWindow = 3;
        const auto image = g.draw();

        for (int column = 0; column < 8; ++column)
        {
            const auto expectedFace = column == 3 ? playingFill (0) : column == c.recordingColumn ? recordingFill : idleFill;
            EXPECT_TRUE (near (cellFace (image, 0, column), expectedFace)) << c.writeWindow << " column " << column;
            const auto bar = barPixels (image, 0, column);
            if (column == c.recordingColumn)
            {
                EXPECT_NEAR (bar, c.barWidth, 2) << c.writeWindow << " column " << column;
            }
            else
            {
                EXPECT_EQ (bar, 0) << c.writeWindow << " column " << column;
            }
        }
        EXPECT_TRUE (near (cellFace (image, 1, 3), playingFill (1)));
        EXPECT_TRUE (near (cellFace (image, 1, 0), idleFill, 1));

        // Two-digit numbers in the second bank, one digit in the first.
        const auto upper = numberInk (image, 0, 1, idleFill);
        const auto lower = numberInk (image, 1, 1, idleFill);
        EXPECT_GT (upper.getWidth(), lower.getWidth() * 3 / 2);
    }
}

TEST (SegmentGrid, ThumbnailsAreDrawnAtAThirdOfTheCellHeight)
{
    GridPicture g;
    g.left.thumbnails[0].fill (1.0f);   // playing cell: 0.35 x 21 above its centre, y = 5.15
    g.left.thumbnails[5].fill (-1.0f);  // another cell: below its centre, y = 19.85
    g.left.thumbnails[13].fill (1.0f);  // outside the shown bank
    const auto image = g.draw();

    EXPECT_TRUE (showsAround (image, { (float) cellX (0) + 40.0f, 5.15f }, cyan, { playingFill (0) }));
    EXPECT_TRUE (near (image.getPixelAt (cellX (0) + 40, 12), playingFill (0)));
    EXPECT_TRUE (showsAround (image, { (float) cellX (5) + 40.0f, 19.85f },
                              idleFill.overlaidWith (Colour (0xff224444).withAlpha (0.4f)), { idleFill }));
    EXPECT_TRUE (near (image.getPixelAt (cellX (5) + 40, 12), idleFill, 1));
    EXPECT_TRUE (near (image.getPixelAt (cellX (5) + 40, 5), idleFill, 1));
    // The trace runs from 2 pixels into the cell to 2 pixels before its end.
    EXPECT_TRUE (near (image.getPixelAt (cellX (0) + 1, 12), playingFill (0), 4));
}

TEST (SegmentGrid, WindowCountOneShowsOneLargeCellOfWindowZero)
{
    GridPicture g;
    g.left.playWindow = 1;
    g.left.writeProgress = 0.5f;
    g.left.thumbnails[0].fill (0.5f);  // y = 25 - 0.36 x 46 x 0.5 = 16.7
    g.left.thumbnails[1].fill (1.0f);  // playing, but not drawn here
    g.right.writeProgress = 1.0f;      // only channel 0's progress counts
    g.right.thumbnails[0].fill (-0.5f); // y = 33.3
    g.grid.setWindowCount (1);
    const auto image = g.draw();

    const auto face = Colour (0xff002222).overlaidWith (cyan.withAlpha (0.06f));
    EXPECT_TRUE (near (image.getPixelAt (88, 10), face));   // no gap between cells
    EXPECT_TRUE (near (image.getPixelAt (300, 25), face));  // no divider
    EXPECT_TRUE (near (image.getPixelAt (300, 8), face));   // no trace of window 1
    EXPECT_TRUE (showsAround (image, { 300.0f, 16.7f }, cyan, { face }));
    EXPECT_TRUE (showsAround (image, { 300.0f, 33.3f }, Colour (0xffff8844), { face }));

    EXPECT_TRUE (isBar (image.getPixelAt (100, 45)));
    EXPECT_TRUE (isBar (image.getPixelAt (340, 45)));
    EXPECT_FALSE (isBar (image.getPixelAt (350, 45)));
    EXPECT_FALSE (isBar (image.getPixelAt (600, 45)));

    EXPECT_TRUE (showsAround (image, { 346.0f, 2.0f }, cyan, { face })); // outline
    EXPECT_FALSE (rendering::inkBounds (image, { 6, 6, 12, 12 }, [face] (Colour c) { return rendering::distance (c, face) > 60; })
                      .isEmpty()); // "1"

    // Any other count shows the banks again.
    for (const auto count : { 2, 16, 0 })
    {
        g.grid.setWindowCount (count);
        const auto banks = g.draw();
        EXPECT_EQ (banks.getPixelAt (300, 25), Colour (0xff202020)) << count;
        EXPECT_TRUE (near (cellFace (banks, 0, 1), playingFill (0))) << count;
    }
}
