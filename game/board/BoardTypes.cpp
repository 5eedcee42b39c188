/*
 * Converts between the direction encodings by name, because equal numbers mean different
 * directions in different enums; input that carries no direction gives None.
 */
#include "BoardTypes.h"

MouseAction requestAction(Direction d) {
  switch (d) {
    case Direction::Left: return MouseAction::RequestLeft;
    case Direction::Right: return MouseAction::RequestRight;
    case Direction::Down: return MouseAction::RequestDown;
    case Direction::Up: return MouseAction::RequestUp;
    default: return MouseAction::None;
  }
}

// Walks share Direction's numbers and double walks lie 6 higher, so DoubleLeft, 9, becomes 3,
// Left. Requests run left, right, down, up and need the switch.
Direction actionDirection(MouseAction a) {
  if (isSingleWalk(a)) return Direction(int(a));
  if (isDoubleWalk(a)) return Direction(int(a) - 6);
  switch (a) {
    case MouseAction::RequestLeft: return Direction::Left;
    case MouseAction::RequestRight: return Direction::Right;
    case MouseAction::RequestDown: return Direction::Down;
    case MouseAction::RequestUp: return Direction::Up;
    default: return Direction::None;
  }
}

// A cast would go wrong here: Direction::Up is 1, which as an UndoKind is WalkLeft.
UndoKind walkUndoKind(Direction d) {
  switch (d) {
    case Direction::Left: return UndoKind::WalkLeft;
    case Direction::Right: return UndoKind::WalkRight;
    case Direction::Up: return UndoKind::WalkUp;
    case Direction::Down: return UndoKind::WalkDown;
    default: return UndoKind::None;
  }
}

UndoKind pushUndoKind(Direction d) {
  switch (d) {
    case Direction::Left: return UndoKind::PushLeft;
    case Direction::Right: return UndoKind::PushRight;
    case Direction::Up: return UndoKind::PushUp;
    case Direction::Down: return UndoKind::PushDown;
    default: return UndoKind::None;
  }
}

// Push and door hints are numbered in different orders, so no single offset serves both: PushLeft
// is 2, while DoorLeft is 9. Reachable names no direction and gives None.
Direction hintDirection(HintCode h) {
  switch (h) {
    case HintCode::PushLeft: case HintCode::DoorLeft: return Direction::Left;
    case HintCode::PushUp: case HintCode::DoorUp: return Direction::Up;
    case HintCode::PushRight: case HintCode::DoorRight: return Direction::Right;
    case HintCode::PushDown: case HintCode::DoorDown: return Direction::Down;
    default: return Direction::None;
  }
}

// Up is 1 as a Direction but 3 as an ArrowDir, so the value must be mapped, not cast.
ArrowDir arrowFor(Direction d) {
  switch (d) {
    case Direction::Left: return ArrowDir::Left;
    case Direction::Right: return ArrowDir::Right;
    case Direction::Up: return ArrowDir::Up;
    case Direction::Down: return ArrowDir::Down;
    default: return ArrowDir::None;
  }
}
