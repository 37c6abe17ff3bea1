// The "MAGIC" drive on the master sum: a three-band stereo saturator with an adaptive presence
// filter, stereo widening and automatic level matching.
#pragma once

constexpr float kDriveBypassAmount = 0.001f;  // at or below: bit-exact pass-through
constexpr int kDriveRetuneInterval = 16;      // samples between presence and makeup updates
constexpr float kDriveTiltStartHz = 980.0f;
constexpr double kDriveRmsFloor = 0.0000001;

// One memory for both channels, side by side so the stage runs them as one two-lane vector.
struct alignas(16) DrivePair {
  double left = 0.0;
  double right = 0.0;
};

// The band envelopes side by side, linear level, so they follow as one four-lane vector; the
// fourth lane follows the high band's again.
struct alignas(16) DriveEnvelopes {
  float low = 0.0f;
  float mid = 0.0f;
  float high = 0.0f;
  float highAgain = 0.0f;
};

// tanhSat memory of both channels, and what the next run can reuse from the last.
struct DriveSaturator {
  DrivePair previousIn;
  DrivePair previousLnCosh;  // ln cosh(lnCoshK * previousIn)
  double lnCoshK = -1.0;     // -1: nothing kept
};

// Trapezoidal state-variable filter memory.
struct DriveSvf {
  DrivePair ic1;
  DrivePair ic2;
};

// A trapezoidal band-pass's coefficients in both lanes, arranged so each memory's update is one
// multiply-add away from the last: with g the prewarped gain and d its denominator, a = g / d.
struct DriveBandPassLanes {
  DrivePair a;
  DrivePair inverse;  // 1 / d
  DrivePair twoA;     // 2 a
  DrivePair ic1Keep;  // 2 / d - 1
  DrivePair twoGA;    // 2 g a
  DrivePair ic2Keep;  // 1 - 2 g a
};

// A trapezoidal one-pole low-pass with coefficient c, as its memory's update s' = (1 - 2c) s + 2c x.
struct DriveOnePoleLanes {
  DrivePair keep;  // 1 - 2c
  DrivePair gain;  // 2c
};

// The drive's rate coefficients in both lanes, as the two-channel filters use them.
struct DriveCoefficientLanes {
  DriveOnePoleLanes lowPass140;
  DriveOnePoleLanes lowPass3000;
  DriveBandPassLanes band290;
  DriveBandPassLanes bandTilt;
  DrivePair dcR;
  DrivePair dcPass;  // 1 - dcR
};

// A saturator's k, and k and k^2 in both lanes.
struct DriveSaturatorK {
  double k = 1.0;
  DrivePair lanes;
  DrivePair squared;
};

// Products of the drive amount the stages use, remade only when the amount changes; those that
// scale both channels are kept in both lanes.
struct DriveShape {
  float amount = -1.0f;       // the amount they belong to; -1: none yet
  double g = 0.0;             // 0.35 d^2 + 0.65 d
  DrivePair lowPull;          // 0.45 g: the low sides toward mono
  DrivePair lowCurve;         // 0.09 g: the low band's even curvature
  DrivePair lowMix;           // 0.6 g
  DrivePair midCut;           // 0.14 g: the 290 Hz cut and the presence lift
  DriveSaturatorK midK;       // 1 + 0.65 g
  DrivePair midMix;           // 0.5 g
  DriveSaturatorK highK;      // 1 + 0.55 g
  DrivePair highMix;          // 0.55 g
  DriveSaturatorK lift;       // 1 + 0.16 g: the high band's lift and the output saturator's k
  double highDamping = 0.0;   // 1.9 g
  double width = 1.0;         // 1 + 0.18 g
  DrivePair outMix;           // 0.4 g
};

// The coefficients that follow the working rate alone, in single precision as every form of the
// drive uses them.
struct DriveRateCoefficients {
  float c140 = 0.0f;  // one-pole split coefficients
  float c3000 = 0.0f;
  // The 290 Hz band-pass: prewarped gain and the reciprocal of its denominator, so no divide per sample.
  float g290 = 0.0f;
  float d290Inverse = 1.0f;
  float rmsCoef = 0.0f;  // ~120 ms mean squares
  float dcR = 0.0f;      // DC-blocker pole
};

// The presence band-pass at tiltHz: prewarped gain and the reciprocal of its denominator.
struct DriveTiltCoefficients {
  float g = 0.0f;
  float dInverse = 1.0f;
};

// fs: the working rate.
DriveRateCoefficients driveRateCoefficients(float fs);
DriveTiltCoefficients driveTiltCoefficients(float tiltHz, float fs);

struct DriveState {
  DrivePair split140[2];   // two cascaded one-pole low-passes at 140 Hz
  DrivePair split3000[2];  // and two at 3000 Hz
  DriveSvf band290;
  DriveSvf bandTilt;
  DriveSaturator satLow;
  DriveSaturator satMid;
  DriveSaturator satHigh;
  DriveSaturator satOut;
  DrivePair dc;  // DC-blocker memory
  DriveEnvelopes env;
  float tiltHz = kDriveTiltStartHz;  // presence frequency, 650..1750 Hz
  // Mean squares over ~120 ms; double so no float input can overflow them.
  double rmsIn = kDriveRmsFloor;
  double rmsOut = kDriveRmsFloor;
  float makeup = 1.0f;  // smoothed level-match gain
  float makeupTarget = 1.0f;
  float cachedRate = -1.0f;  // rate the coefficients were made for; -1 forces the first computation
  DriveRateCoefficients rate;
  DriveTiltCoefficients tilt;
  double rmsKeep = 1.0;  // 1 - rmsCoef
  float makeupRate = 0.0f;  // 1.5 rmsCoef
  int sampleCounter = 0;  // 0..15, the retune tick at 0
  DriveCoefficientLanes lanes;
  DriveShape shape;
};

void resetDrive(DriveState& state);
// The drive in place over a block, as the render loop runs it. amount 0..1 (the normalised "MAGIC"
// value); hostRate as the host passed it, used as its working rate. Every output bit is the same however a stream is cut
// into blocks.
void driveProcess(DriveState& state, float* left, float* right, int frames, float amount, float hostRate);
