// EQ operations addressed the way the editor and the state chunk name them: by pad index, where
// an index outside 0..15 names the master EQ.
#pragma once

#include "engine/engine.h"

EqChain& eqChainOf(Engine& engine, int pad);
const EqChain& eqChainOf(const Engine& engine, int pad);
int getEqBandCount(const Engine& engine, int pad);
float getEqFreq(const Engine& engine, int pad, int band);
float getEqGain(const Engine& engine, int pad, int band);
float getEqQ(const Engine& engine, int pad, int band);
int getEqType(const Engine& engine, int pad, int band);
void setEqFreq(Engine& engine, int pad, int band, float hz);
void setEqGain(Engine& engine, int pad, int band, float db);
void setEqQ(Engine& engine, int pad, int band, float q);
void setEqType(Engine& engine, int pad, int band, int code);
int addEqBand(Engine& engine, int pad, float hz, float db, float q);
bool removeEqBand(Engine& engine, int pad, int band);
void setEqBandCount(Engine& engine, int pad, int count);
void resetEq(Engine& engine, int pad);
float eqResponseDb(const Engine& engine, int pad, float hz);
bool isEqActive(const Engine& engine, int pad);
