// Parameter and argument lists of up to eight parameters, for the entry
// points generated from a slot list: KEP_PARAMS(T1, T2) gives "T1 a1, T2 a2",
// KEP_ARGS(T1, T2) gives the arguments after the first (", a2").
#pragma once

#define KEP_COUNT_(A1, A2, A3, A4, A5, A6, A7, A8, N, ...) N
#define KEP_COUNT(...) KEP_COUNT_(__VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define KEP_JOIN_(A, B) A##B
#define KEP_JOIN(A, B) KEP_JOIN_(A, B)

#define KEP_PARAMS_1(T1) T1 a1
#define KEP_PARAMS_2(T1, T2) KEP_PARAMS_1(T1), T2 a2
#define KEP_PARAMS_3(T1, T2, T3) KEP_PARAMS_2(T1, T2), T3 a3
#define KEP_PARAMS_4(T1, T2, T3, T4) KEP_PARAMS_3(T1, T2, T3), T4 a4
#define KEP_PARAMS_5(T1, T2, T3, T4, T5) KEP_PARAMS_4(T1, T2, T3, T4), T5 a5
#define KEP_PARAMS_6(T1, T2, T3, T4, T5, T6) KEP_PARAMS_5(T1, T2, T3, T4, T5), T6 a6
#define KEP_PARAMS_7(T1, T2, T3, T4, T5, T6, T7) KEP_PARAMS_6(T1, T2, T3, T4, T5, T6), T7 a7
#define KEP_PARAMS_8(T1, T2, T3, T4, T5, T6, T7, T8) KEP_PARAMS_7(T1, T2, T3, T4, T5, T6, T7), T8 a8
#define KEP_PARAMS(...) KEP_JOIN(KEP_PARAMS_, KEP_COUNT(__VA_ARGS__))(__VA_ARGS__)

// The arguments after the handle (a1).
#define KEP_ARGS_1
#define KEP_ARGS_2 , a2
#define KEP_ARGS_3 KEP_ARGS_2, a3
#define KEP_ARGS_4 KEP_ARGS_3, a4
#define KEP_ARGS_5 KEP_ARGS_4, a5
#define KEP_ARGS_6 KEP_ARGS_5, a6
#define KEP_ARGS_7 KEP_ARGS_6, a7
#define KEP_ARGS_8 KEP_ARGS_7, a8
#define KEP_ARGS(...) KEP_JOIN(KEP_ARGS_, KEP_COUNT(__VA_ARGS__))
