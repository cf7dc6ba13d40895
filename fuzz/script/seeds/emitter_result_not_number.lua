function GetPositionAndDirection() return {X = 'left'}, {} end
