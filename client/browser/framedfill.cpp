/*
 * Batches a long fill's frames under one model reset: BeginFrame opens a reset only when none is
 * open, and Draw closes it, restarts the timer and repaints, so frames between draws share one
 * layout.
 */
#include "framedfill.h"

#include "stringgrid.h"

FramedFill::FramedFill(StringGridModel* model, int redrawMs, std::function<void()> draw)
    : m_model(model), m_redrawMs(redrawMs), m_draw(std::move(draw))
{
}

FramedFill::~FramedFill()
{
    // A fill stopped between BeginFrame and the next Draw still closes the model's open reset
    // here.
    if (m_resetting)
        m_model->EndReset();
}

void FramedFill::BeginFrame()
{
    m_began = true;
    if (!m_resetting) {
        m_model->BeginReset();
        m_resetting = true;
    }
}

void FramedFill::EndFrame()
{
    if (!m_drawn || m_sinceDrawn.elapsed() >= m_redrawMs)
        Draw();
}

void FramedFill::Finish()
{
    if (m_resetting)
        Draw();
}

void FramedFill::Draw()
{
    m_model->EndReset();
    m_resetting = false;
    m_drawn = true;
    m_sinceDrawn.start();
    if (m_draw)
        m_draw();
}
