#pragma once
#include <QElapsedTimer>

#include <functional>

class StringGridModel;

// The frames of a long list going into a grid as they arrive: the frames
// between two draws go in under one reset of the grid's model, so the grid
// is laid out and painted a few times a second, not once a frame. The
// first frame is drawn at once, the later ones when redrawMs have passed
// since the last draw, and what is left at Finish. A fill ended by an
// error ends the model's reset all the same.
class FramedFill {
public:
    // draw paints the grid as it stands (the model's reset ended).
    FramedFill(StringGridModel* model, int redrawMs, std::function<void()> draw);
    ~FramedFill();
    FramedFill(const FramedFill&) = delete;
    FramedFill& operator=(const FramedFill&) = delete;

    // Before a frame's rows go into the grid.
    void BeginFrame();
    // After they went in: draws when it is time.
    void EndFrame();
    // After the last frame: draws what is not drawn yet.
    void Finish();
    // Whether a frame came.
    bool Began() const { return m_began; }

private:
    void Draw();

    StringGridModel* m_model;
    int m_redrawMs;
    std::function<void()> m_draw;
    QElapsedTimer m_sinceDrawn;
    bool m_resetting = false;
    bool m_drawn = false;
    bool m_began = false;
};
