// The one-minute filter of the INTERMAGNET standard: a Gaussian-weighted mean
// of the 91 one-second samples from 45 s before to 45 s after the minute.
#ifndef TARVEX_DDFINFO_MINUTE_FILTER_H
#define TARVEX_DDFINFO_MINUTE_FILTER_H

namespace ddfinfo {

const int filter_half = 45;                    // samples on either side of the centre
const int filter_width = 2 * filter_half + 1;  // 91
const double filter_sigma = 15.8734;           // seconds
// The least share of the weight that the defined samples of a minute must
// carry for the minute to be defined.
const double filter_least_weight = 0.9;

// The weights w(k) = exp(-k^2 / (2 sigma^2)) for k = -45 .. 45, normalised to
// sum 1; index k + 45.
const double* filter_weights();

// The one-minute value of the 91 samples v[0] .. v[90] (the centre at v[45]):
// the weighted mean of the defined ones, their weight divided out, or
// UNDEF::undef() when they carry less than 0.9 of the weight.
double filtered_minute(const double* v);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_MINUTE_FILTER_H
