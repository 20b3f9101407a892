/*
 * Modulators that each keep a small simulated state in the object and hand one value per block to
 * synth_mod_result. A process call turns parameter bytes into model settings, deals with a throw
 * or reset, moves the state on and outputs it. The two ball modulators share ball_settings,
 * throw_ball and move_ball, but one outputs the height and the other a decaying pulse made from
 * the impacts. In the maps and the automaton a reset is handled before a trigger, so when both
 * arrive in one block the first step starts from the fresh state; without a trigger the state
 * stays put.
 */
#include "engine/mod/dynamics_mods.h"

#include "engine/tables.h"

#include <cmath>

namespace {

namespace ball_byte {
constexpr int dt = 1, restitution_coef = 2, trigger = 3, initial_height = 4, force = 5, trig_out = 6;
}
namespace balls_byte {
// Byte 6 is the release time here but the trigger output of the single ball, so code shared by
// both may read bytes 1 to 5 only.
constexpr int release = 6, trig_out = 7; // bytes 1..5 as for the single ball
}
namespace spring_byte {
constexpr int input = 1, damping = 2, stiffness = 3;
}
// The logistic, tent and circle maps and the chaotic map share this layout;
// `parameter` is r, mu, K or the equation, `bipolar` is the circle map's omega
// and the chaotic map's initial value.
namespace map_byte {
constexpr int reset_trigger = 1, parameter = 2, trigger = 3, bipolar = 4, omega = 4, initial_value = 4;
}
namespace automaton_byte {
constexpr int reset_trigger = 1, rule = 2, trigger = 3, initial_state = 4;
// Each observed cell's byte is followed by the byte of its trigger output: 5 and 6, 7 and 8, 9 and
// 10.
constexpr int cell[3] = {5, 7, 9};
constexpr int cell_out[3] = {6, 8, 10};
}

// Tables read at a real position, each with a guard entry.
constexpr float ball_time_step[8] = {0.0001f, 0.001f, 0.005f, 0.01f, 0.025f, 0.05f, 0.1f, 0.1f};
constexpr float ball_restitution[8] = {0.0f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.99f, 0.99f};
constexpr float spring_stiffness[9] = {0.00001f, 0.0001f, 0.0005f, 0.001f, 0.0025f, 0.005f, 0.01f, 0.02f, 0.02f};
constexpr float spring_damping[8] = {0.0f, 0.0001f, 0.001f, 0.005f, 0.01f, 0.025f, 0.1f, 0.15f};
// The top stays below 4, so r * x * (1 - x) peaks at r / 4 and x never leaves 0..1.
constexpr float logistic_r[10] = {2.0f, 2.5f, 3.0f, 3.44949f, 3.54409f, 3.54409f, 3.56995f, 3.82843f, 3.9999f, 3.9999f};
// The top stays below 2 for the same reason: the tent's peak is mu / 2, at most 0.9995.
constexpr float tent_mu[4] = {1.0f, 1.4142135f, 1.999f, 1.999f};
// Whole rule numbers, picked by a truncated index and never interpolated; bit n of a rule is the
// next state for neighbourhood n.
constexpr uint8_t automaton_rules[94] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  18,  19,  22,  23,  24,  25,  26,  27,
    28,  29,  30,  32,  33,  34,  35,  36,  37,  38,  40,  41,  42,  43,  44,  45,  46,  50,  51,  54,  56,  57,  58,  60,
    62,  72,  73,  74,  76,  77,  78,  90,  94,  102, 104, 105, 106, 108, 110, 122, 126, 128, 130, 132, 134, 136, 138, 140,
    142, 146, 150, 152, 154, 156, 158, 160, 162, 164, 168, 170, 172, 178, 184, 188, 190, 200, 204, 220, 222, 232};

// Position scale * P, or `top` for P = 127.
float table_position(const synth_dsp_mod_ctx_t* ctx, int byte, float scale, float top)
{
    const float p = synth_mod_param(ctx, byte);
    // The scale alone stops short of the end: for the ball's time step 3/64 * 127 is 5.95, and
    // only `top` reaches entry 6.
    return p < 127.0f ? scale * p : top;
}

// Glide index of a fall-time byte: 0.9921875 P, 127 at 127.
float fall_index(const synth_dsp_mod_ctx_t* ctx, int byte)
{
    return table_position(ctx, byte, 0.9921875f, 127.0f);
}

struct ball_settings_t
{
    float dt, restitution, height, force;
};

ball_settings_t ball_settings(const synth_dsp_mod_ctx_t* ctx)
{
    // Restitution has no case for 127: 3 * 127 / 64 = 5.95 reads about 0.986, so a bounce always
    // loses some speed.
    return {synth_lerp(ball_time_step, table_position(ctx, ball_byte::dt, 3.0f / 64.0f, 6.0f)),
            synth_lerp(ball_restitution, 3.0f * synth_mod_param(ctx, ball_byte::restitution_coef) / 64.0f),
            synth_mod_unipolar(ctx, ball_byte::initial_height),
            table_position(ctx, ball_byte::force, 0.011015625f, 1.41f)};
}

void throw_ball(synth_mod_ball_t& b, const ball_settings_t& s)
{
    // The velocity is replaced, not added to, and both flags are cleared so that the next landing
    // counts as a first one.
    if (s.height != 0.0f)
        b.height = s.height; // height 0 throws from where the ball is
    b.on_ground = 0;
    b.stopped = 0;
    b.velocity = s.force;
}

// One block of fall and bounce. Returns whether the ball hit the ground.
bool move_ball(synth_mod_ball_t& b, const ball_settings_t& s)
{
    // Velocity changes first and the height uses the new value. Gravity is 1 in these units, so dt
    // alone is the loss of speed per block.
    b.velocity -= s.dt;
    b.height += s.dt * b.velocity;
    if (!std::isfinite(b.height) || !std::isfinite(b.velocity))
        b = {0.0f, 0.0f, 1, 1};
    // A bounce too weak to lift the ball past this height in one block counts as still on the
    // ground. With dt 0.01 a speed of 0.1 gives 0.01 * 0.09 = 0.0009 and stays down, while 0.12
    // gives 0.0011 and gets away.
    if (b.height >= 0.001f)
    {
        b.on_ground = 0;
        return false;
    }
    b.height = 0.0f;
    b.velocity = -b.velocity * s.restitution;
    // Must read on_ground before the next line sets it, or the first bounce would already stop the
    // ball.
    b.stopped = b.on_ground; // on the ground two blocks running: at rest
    b.on_ground = 1;
    return true;
}

float clamp01(float v)
{
    // NaN fails the first comparison and comes out as 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

bool fired(const synth_dsp_mod_ctx_t* ctx, int byte)
{
    return synth_mod_trigger_input(ctx, ctx->params[byte]);
}

} // namespace

float synth_dsp_mod_bouncing_ball::process(synth_dsp_mod_ctx_t* ctx)
{
    const ball_settings_t s = ball_settings(ctx);
    if (fired(ctx, ball_byte::trigger))
        throw_ball(ball_, s);
    else if (ball_.stopped)
        return synth_mod_result(ctx, 0.0f);
    // The height before the move is output, so the block of a throw gives the starting height
    // itself. The stored height may pass 1; only the output is limited.
    const float before = ball_.height;
    if (move_ball(ball_, s))
        synth_mod_trigger_output(ctx, ctx->params[ball_byte::trig_out]);
    return synth_mod_result(ctx, clamp01(before));
}

synth_dsp_mod_bouncing_balls::synth_dsp_mod_bouncing_balls()
{
    for (synth_mod_ball_t& b : balls_)
        b = {0.0f, 0.0f, 0, 1};
}

float synth_dsp_mod_bouncing_balls::process(synth_dsp_mod_ctx_t* ctx)
{
    const ball_settings_t s = ball_settings(ctx);
    if (fired(ctx, ball_byte::trigger))
    {
        // Balls are reused in turn: the ninth throw takes the first ball again, even if it is
        // still bouncing.
        throw_ball(balls_[next_ball_], s);
        next_ball_ = (next_ball_ + 1) % ball_count;
    }
    // Impacts are heard one block late, as a pulse of the bounce velocities.
    if (impact_)
        synth_mod_trigger_output(ctx, ctx->params[balls_byte::trig_out]);
    float sum = 0.0f;
    bool impact = false;
    for (synth_mod_ball_t& b : balls_)
        if (!b.stopped && move_ball(b, s))
        {
            sum += b.velocity;
            impact = true;
        }
    // The output drops to 0 in the block of an impact, so the pulse in the next block rises from 0
    // even when an earlier one is still decaying.
    if (impact)
        level_ = 0.0f;
    // Uses the sum stored by the previous block, so impact_ and impact_sum_ may be overwritten
    // only after this. Bounces of 0.6 and 0.7 add up to 1.3 and are limited to 1.
    const float peak = impact_ ? clamp01(impact_sum_) : 0.0f;
    // A coefficient of 0 jumps straight to the peak; in later blocks the peak is 0 and the level
    // shrinks by the release coefficient.
    const float c = level_ <= peak ? 0.0f : synth_lerp(glide_coefficient, fall_index(ctx, balls_byte::release));
    level_ = (level_ - peak) * c + peak;
    impact_ = impact ? 1 : 0;
    impact_sum_ = sum;
    return synth_mod_result(ctx, level_);
}

float synth_dsp_mod_spring_damper::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t input = ctx->params[spring_byte::input];
    const float x = synth_mod_value_input(ctx, input);
    // A new input is taken up at rest, without a swing toward it.
    if (input != input_)
    {
        input_ = input;
        position_ = previous_position_ = target_ = previous_target_ = x;
    }
    const float d = synth_lerp(spring_damping, 3.0f * synth_mod_param(ctx, spring_byte::damping) / 64.0f);
    const float k = synth_lerp(spring_stiffness, table_position(ctx, spring_byte::stiffness, 7.0f / 128.0f, 7.0f));
    // The speed is the difference of the last two positions, and 0.99548 drains a little of it
    // even with no damping. From rest at 0 with target 1, k = 0.02 and d = 0, the position goes to
    // 0.02, then about 0.0595.
    const float next =
        position_ + (1.0f - d) * ((position_ - previous_position_) * 0.99548f + (target_ - position_) * k);
    previous_position_ = position_;
    position_ = next;
    previous_target_ = target_;
    // Stored after the step, so the spring pulls toward the input of the block before.
    target_ = x;
    if (!std::isfinite(position_) || !std::isfinite(previous_position_))
        position_ = previous_position_ = target_ = previous_target_ = 0.0f;
    // Only the output is limited; the stored position keeps its overshoot, so the swing back has
    // its natural timing.
    return synth_mod_result(ctx, clamp01(next));
}

float synth_dsp_mod_logistic_map::process(synth_dsp_mod_ctx_t* ctx)
{
    const float r = synth_lerp(logistic_r, table_position(ctx, map_byte::parameter, 1.0f / 16.0f, 8.0f));
    // Written as a negated range test so that NaN also restarts the map.
    if (fired(ctx, map_byte::reset_trigger) || !(x_ >= 0.0f && x_ <= 1.0f))
        x_ = 0.5f;
    if (fired(ctx, map_byte::trigger))
        x_ = r * x_ * (1.0f - x_);
    // The bipolar output is centred on the map's fixed point (r - 1) / r: for r = 2 that is 0.5,
    // and x = 0.5 gives 0.
    return synth_mod_result(ctx, ctx->params[map_byte::bipolar] != 0 ? x_ - (r - 1.0f) / r : x_);
}

float synth_dsp_mod_tent_map::process(synth_dsp_mod_ctx_t* ctx)
{
    const float mu = synth_lerp(tent_mu, table_position(ctx, map_byte::parameter, 1.0f / 64.0f, 2.0f));
    if (fired(ctx, map_byte::reset_trigger) || !(x_ >= 0.0f && x_ <= 1.0f))
        x_ = 0.5f;
    if (fired(ctx, map_byte::trigger))
        x_ = mu * (x_ < 0.5f ? x_ : 1.0f - x_);
    // Here the fixed point solves x = mu * (1 - x), which gives mu / (mu + 1), or 0.5 for mu = 1.
    return synth_mod_result(ctx, ctx->params[map_byte::bipolar] != 0 ? x_ - mu / (mu + 1.0f) : x_);
}

float synth_dsp_mod_circle_map::process(synth_dsp_mod_ctx_t* ctx)
{
    const float k = synth_mod_unipolar(ctx, map_byte::parameter);
    const float omega = synth_mod_unipolar(ctx, map_byte::omega);
    if (fired(ctx, map_byte::reset_trigger) || !std::isfinite(x_))
        x_ = 0.5f;
    if (fired(ctx, map_byte::trigger))
    {
        float f = x_ - std::floor(x_);
        if (!(f < 1.0f)) // rounding of a tiny negative x lands on 1
            f = 0.0f;
        // With k = 0 the value just advances by omega: 0.5 with omega 0.25 goes to 0.75, then to
        // 1, which wraps to 0.
        float x = x_ + omega + k * synth_lerp(sine_table_128, 128.0f * f);
        x -= std::floor(x); // into 0..1 at once, not one unit at a time
        x_ = x < 1.0f ? x : 0.0f;
    }
    return synth_mod_result(ctx, x_);
}

float synth_dsp_mod_chaotic_map::process(synth_dsp_mod_ctx_t* ctx)
{
    // The stored x is in 0..1 after any step, so a negative one can only be the starting -1 and
    // makes the first block load the initial value.
    if (fired(ctx, map_byte::reset_trigger) || x_ < 0.0f || !std::isfinite(x_) || !std::isfinite(y_))
        x_ = y_ = synth_mod_unipolar(ctx, map_byte::initial_value);
    if (fired(ctx, map_byte::trigger))
    {
        // The whole part picks a pair of neighbouring equations and the fraction blends them: P =
        // 64 gives 2.5, halfway from gingerbread to bernoulli.
        const float q = table_position(ctx, map_byte::parameter, 5.0f / 128.0f, 5.0f);
        const int i = int(q);
        const float phi = q - float(i);
        const float x = x_, y = y_;
        const float duffing = 2.75f * x - x * x * x - 0.2f * y;
        const float gingerbread = 1.0f + std::fabs(x) - y;
        const float bernoulli = 2.0f * x > 0.5f ? 4.0f * x - 1.0f : 4.0f * x;
        auto henon = [&](float a) { return 1.0f - a * x * x + 0.3f * y; };
        float v;
        switch (i)
        {
        // The fraction raises the damping term from 0 to 0.2, where case 1 takes over without a
        // jump.
        case 0: v = 2.75f * x - x * x * x - 0.2f * phi * y; break;
        case 1: v = duffing + (gingerbread - duffing) * phi; break;
        case 2: v = gingerbread + (bernoulli - gingerbread) * phi; break;
        case 3: v = bernoulli + (henon(1.4f) - bernoulli) * phi; break;
        default: v = henon(1.4f - 0.4f * phi); break;
        }
        // Folded into 0..1: odd whole parts mirror.
        const float n = std::floor(v);
        // 1.3 leaves 0.3 and mirrors to 0.7; -0.2 has floor -1, leaves 0.8 and mirrors to 0.2. The
        // remainder of a negative odd number is -1, hence the test against 0 and not 1.
        v -= n;
        if (std::fmod(n, 2.0f) != 0.0f)
            v = 1.0f - v;
        y_ = x;
        x_ = std::isfinite(v) ? v : 0.0f;
    }
    return synth_mod_result(ctx, x_);
}

float synth_dsp_mod_cellular_automaton::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    if (fired(ctx, automaton_byte::reset_trigger) || !initialised_)
    {
        initialised_ = 1;
        const uint32_t v = uint32_t(synth_mod_param(ctx, automaton_byte::initial_state));
        // Values 0 to 31 set that single cell; higher ones seed a generator, so the same byte
        // gives the same pattern at each reset.
        if (v < uint32_t(cell_count))
        {
            for (int i = 0; i < cell_count; ++i)
                cells_[i] = uint8_t(i == int(v));
        }
        else
        {
            uint32_t s = v;
            for (int i = 0; i < cell_count; ++i)
            {
                s = s * 1664525u + 1013904223u;
                cells_[i] = (s & 4u) == 0 ? 1 : 0;
            }
        }
    }
    if (fired(ctx, automaton_byte::trigger))
    {
        int observed[3];
        uint8_t before[3];
        for (int k = 0; k < 3; ++k)
        {
            // Scales 0..127 to 0..31, rounding down: 64 gives 15. The old states are saved here
            // because the update overwrites the cells.
            const int c = int(synth_mod_param(ctx, automaton_byte::cell[k]) * 31.0f / 127.0f);
            observed[k] = c < 0 ? 0 : (c > cell_count - 1 ? cell_count - 1 : c);
            before[k] = cells_[observed[k]];
        }
        int index = int(0.7265625f * synth_mod_param(ctx, automaton_byte::rule));
        index = index > 93 ? 93 : index;
        const uint8_t rule = automaton_rules[index];
        // The three cells form a number from 0 to 7 that selects a bit of the rule: in rule 58,
        // left 1, centre 0 and right 1 read bit 5, which is 1.
        auto next = [rule](int left, int centre, int right) { return uint8_t((rule >> (4 * left + 2 * centre + right)) & 1); };
        // In place, left to right: each cell sees its already updated left
        // neighbour, and the last cell the updated first one.
        cells_[0] = next(cells_[cell_count - 1], cells_[0], cells_[1]);
        for (int i = 1; i < cell_count - 1; ++i)
            cells_[i] = next(cells_[i - 1], cells_[i], cells_[i + 1]);
        cells_[cell_count - 1] = next(cells_[cell_count - 2], cells_[cell_count - 1], cells_[0]);
        for (int k = 0; k < 3; ++k)
            if (cells_[observed[k]] != before[k])
                synth_mod_trigger_output(ctx, p[automaton_byte::cell_out[k]]);
    }
    uint32_t bits = 0; // cell 0 the least significant
    for (int i = 0; i < cell_count; ++i)
        bits |= uint32_t(cells_[i]) << i;
    // Cell 31 alone gives 0.5. The division is done in double because a float cannot hold all 32
    // bits; the final rounding turns all cells set into exactly 1.
    return synth_mod_result(ctx, float(double(bits) / 4294967296.0));
}
